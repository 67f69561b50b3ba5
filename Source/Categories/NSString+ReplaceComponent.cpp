#include "Categories/NSString+ReplaceComponent.h"

#include "Utils/ZVLogger.h"

#include <QStringView>

namespace NSStringReplaceComponent {

namespace {

// Whether a "/"-separated level of path is "." or "..": looked at in place,
// as the sync does this for every recorded photo of a run.
bool hasDotComponent(QStringView path)
{
    qsizetype start = 0;
    while (start <= path.size()) {
        qsizetype end = path.indexOf(QLatin1Char('/'), start);
        if (end < 0)
            end = path.size();
        const QStringView level = path.sliced(start, end - start);
        if (level == QLatin1String(".") || level == QLatin1String(".."))
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace

QString replaceWithComponentUsingString(const QString &text, const QString &component, const QString &replacement)
{
    if (component.isEmpty())
        return text;
    QString result = text;
    if (replacement.contains(component, Qt::CaseInsensitive)) {
        // Searching again from the start would never end.
        result.replace(component, replacement, Qt::CaseInsensitive);
    } else {
        for (qsizetype at = result.indexOf(component, 0, Qt::CaseInsensitive); at >= 0;
             at = result.indexOf(component, 0, Qt::CaseInsensitive))
            result.replace(at, component.size(), replacement);
    }
    // A name such as "..___..___etc" must not turn into a path that climbs out
    // of the folder it is resolved in.
    if (replacement.contains(QLatin1Char('/')) && hasDotComponent(result)) {
        ZVLogger::debug(QStringLiteral("keeping \"%1\": it would give a \".\" or \"..\" path level").arg(text));
        return text;
    }
    return result;
}

} // namespace NSStringReplaceComponent
