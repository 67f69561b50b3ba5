#include "Categories/NSString+ReplaceComponent.h"

#include "Utils/ZVLogger.h"

#include <QStringList>

namespace NSStringReplaceComponent {

namespace {

bool hasDotComponent(const QString &path)
{
    const QStringList components = path.split(QLatin1Char('/'));
    return components.contains(QStringLiteral(".")) || components.contains(QStringLiteral(".."));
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
