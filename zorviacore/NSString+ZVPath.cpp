/*
 * Takes slash-separated path texts apart and rebuilds them purely as strings, without touching a
 * file system or keeping state. The simpler helpers split a path into its non-empty components and
 * join them again, which also collapses doubled slashes. Those written for long listings work on
 * views or indexes and fall back to splitting only when the text is irregular. Since splitting
 * drops a leading slash, functions that must keep a path absolute test the original text and put
 * it back.
 */
#include "zorviacore/NSString+ZVPath.h"

#include <QStringList>
#include <QUuid>

namespace NSStringZVPath {

namespace {
QStringList components(const QString &path)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

QString withoutTrailingSlash(QString path)
{
    // The size test leaves a lone "/" standing, so the root never turns into an empty text.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// The same without a copy, for the checks that run once per file of a
// library listing.
QStringView trimmedOfTrailingSlash(QStringView path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// Whether path begins with the folder root followed by "/".
bool startsWithFolder(QStringView path, QStringView root)
{
    // The length test must come first, as it keeps at() in range. Requiring the slash makes the
    // match component-wise: "/a/bc" is not inside "/a/b", because index 4 holds "c".
    return path.size() > root.size() && path.at(root.size()) == QLatin1Char('/') && path.startsWith(root);
}

// Whether the path is already in the form standardizedPath() gives: no
// empty, "." or ".." component and no trailing "/" (the root "/" aside).
bool isStandardized(QStringView path)
{
    if (path.isEmpty())
        return false;
    if (path.size() == 1)
        return path.at(0) != QLatin1Char('.');
    if (path.endsWith(QLatin1Char('/')))
        return false;
    // A leading "/" is skipped, otherwise the text before it would count as an empty component and
    // no absolute path would pass.
    qsizetype start = path.at(0) == QLatin1Char('/') ? 1 : 0;
    while (start <= path.size()) {
        qsizetype end = path.indexOf(QLatin1Char('/'), start);
        if (end < 0)
            end = path.size();
        const QStringView part = path.mid(start, end - start);
        if (part.isEmpty() || part == u"." || part == u"..")
            return false;
        start = end + 1;
    }
    return true;
}
} // namespace

QString relativeStringWithBaseString(const QString &path, const QString &base)
{
    // This is a view into base, not a copy, so it is valid only while base lives.
    const QStringView root = trimmedOfTrailingSlash(base);
    // With no base or the root as base, just the leading slashes go: "/a/b" gives "a/b".
    if (root.isEmpty() || root == u"/") {
        qsizetype start = 0;
        while (start < path.size() && path.at(start) == QLatin1Char('/'))
            ++start;
        return start == 0 ? path : path.mid(start);
    }
    if (path == root)
        return {};
    if (startsWithFolder(path, root)) {
        qsizetype start = root.size();
        // Skips doubled slashes too, so "/a//b" with base "/a" gives "b".
        while (start < path.size() && path.at(start) == QLatin1Char('/'))
            ++start;
        return path.mid(start);
    }
    return path;
}

QString firstPathComponent(const QString &path)
{
    const QStringList parts = components(path);
    return parts.isEmpty() ? QString() : parts.first();
}

QString stringByDeletingFirstPathComponent(const QString &path)
{
    QStringList parts = components(path);
    if (parts.isEmpty())
        return {};
    parts.removeFirst();
    QString rest = parts.join(QLatin1Char('/'));
    // A trailing slash survives while something is left: "a/b/" gives "b/", but "a/" gives an
    // empty text.
    if (!rest.isEmpty() && path.endsWith(QLatin1Char('/')))
        rest += QLatin1Char('/');
    return rest;
}

QString flatPathByString(const QString &path, const QString &separator)
{
    QStringList parts = components(path);
    // removeLast() needs a non-empty list. A path of one component has no folder part and gives an
    // empty text.
    if (!parts.isEmpty())
        parts.removeLast();
    return parts.join(separator);
}

QString hierarchyPathWithSeparator(const QString &path, const QString &separator)
{
    return components(path).join(separator);
}

QString lowercaseStringWithSlash(const QString &path)
{
    QString lower = withoutTrailingSlash(path.toLower());
    // Only "/" can still end in a slash here, and the test keeps it from becoming "//". An empty
    // path gives "/".
    if (!lower.endsWith(QLatin1Char('/')))
        lower += QLatin1Char('/');
    return lower;
}

QString lowercaseStringByDeletingLastPathComponentWithSlash(const QString &path)
{
    return lowercaseStringWithSlash(stringByDeletingLastPathComponent(path));
}

QString stringByAppendingPathComponent(const QString &path, const QString &component)
{
    QString head = path;
    while (head.endsWith(QLatin1Char('/')))
        head.chop(1);
    QString tail = component;
    while (tail.startsWith(QLatin1Char('/')))
        tail.remove(0, 1);
    while (tail.endsWith(QLatin1Char('/')))
        tail.chop(1);
    // Nothing to append: the trimmed path is returned, but a path made only of slashes was trimmed
    // to nothing and is answered as "/".
    if (tail.isEmpty())
        return head.isEmpty() && path.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : head;
    // Keeps the kind of path: "/" with "a" gives "/a", while an empty path with "a" gives the
    // relative "a".
    if (head.isEmpty())
        return path.startsWith(QLatin1Char('/')) ? QLatin1Char('/') + tail : tail;
    return head + QLatin1Char('/') + tail;
}

// Index of the last character that is not a slash, -1 when there is none.
// The two helpers below run per file of a library listing, so they find the
// last component in place instead of splitting the whole path.
qsizetype lastNonSlash(const QString &path)
{
    qsizetype end = path.size() - 1;
    while (end >= 0 && path.at(end) == QLatin1Char('/'))
        --end;
    return end;
}

QString lastPathComponent(const QString &path)
{
    const qsizetype end = lastNonSlash(path);
    if (end < 0)
        return path.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString();
    // When no slash is found lastIndexOf gives -1, so the start becomes 0 and the whole name is
    // taken. For "/a/b//", end is 3 and start is 3, giving "b".
    const qsizetype start = path.lastIndexOf(QLatin1Char('/'), end) + 1;
    return path.mid(start, end - start + 1);
}

QString stringByDeletingLastPathComponent(const QString &path)
{
    const qsizetype end = lastNonSlash(path);
    if (end >= 0) {
        // The folder part with its outer slashes trimmed; when it has no empty
        // component it is already the joined form.
        qsizetype headEnd = path.lastIndexOf(QLatin1Char('/'), end);
        while (headEnd >= 0 && path.at(headEnd) == QLatin1Char('/'))
            --headEnd;
        qsizetype headStart = 0;
        while (headStart <= headEnd && path.at(headStart) == QLatin1Char('/'))
            ++headStart;
        const QStringView head = QStringView(path).mid(headStart, headEnd - headStart + 1);
        // A doubled slash inside the folder part, as in "a//b/c", needs the splitting below to
        // give "a/b".
        if (!head.contains(QLatin1String("//"))) {
            // The slash trimmed from the head is restored, so "/a/b" gives "/a" and "/a" gives
            // "/".
            if (path.startsWith(QLatin1Char('/')))
                return QLatin1Char('/') + head.toString();
            return head.isEmpty() ? QString() : head.toString();
        }
    }
    QStringList parts = components(path);
    if (parts.isEmpty())
        return path.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString();
    parts.removeLast();
    const QString joined = parts.join(QLatin1Char('/'));
    if (path.startsWith(QLatin1Char('/')))
        return QLatin1Char('/') + joined;
    return joined;
}

QString pathExtension(const QString &path)
{
    const QString name = lastPathComponent(path);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot at index 0 marks a hidden name, not an extension: ".nomedia" gives an empty text, as
    // does a name without a dot.
    if (dot <= 0)
        return {};
    return name.mid(dot + 1);
}

QString standardizedPath(const QString &path)
{
    // Nearly every path handed in is standard already (the listings make
    // them so): it is answered as it is, without taking it apart.
    if (isStandardized(path))
        return path;
    QStringList out;
    for (const QString &part : components(path)) {
        if (part == QStringLiteral("."))
            continue;
        if (part == QStringLiteral("..")) {
            // Checked before removeLast(), which needs an element. "a/../b" gives "b", while
            // "a/../../b" ends here with an empty text.
            if (out.isEmpty())
                return {};
            out.removeLast();
            continue;
        }
        out << part;
    }
    const QString joined = out.join(QLatin1Char('/'));
    return path.startsWith(QLatin1Char('/')) ? QLatin1Char('/') + joined : joined;
}

bool isPathUnderRoot(const QString &path, const QString &root)
{
    const QStringView r = trimmedOfTrailingSlash(root);
    if (r.isEmpty())
        return false;
    // The root needs its own case, because startsWithFolder would look for a second slash right
    // after it and reject "/a".
    if (r == u"/")
        return path.startsWith(QLatin1Char('/'));
    return path == r || startsWithFolder(path, r);
}

bool isSafeFileName(const QString &name)
{
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral(".."))
        return false;
    return !name.contains(QLatin1Char('/')) && !name.contains(QChar(u'\0'));
}

bool isFileNameTooLong(const QString &name)
{
    // Counts bytes, not characters: 128 letters of two bytes each make 256 and are too long, while
    // exactly 255 bytes still pass.
    return name.toUtf8().size() > 255;
}

QString stringWithNewUUID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

} // namespace NSStringZVPath
