#pragma once
// Path texts of the device framework. Phone paths are plain "/"-separated
// texts (never resolved against the host's file system); these helpers rebase,
// split and flatten them, and check names that come from outside before they
// are used to build a path.

#include <QString>

namespace NSStringZVPath {

// The part of path after base (with or without a trailing "/" on base); the
// path itself when it does not lie under base. Never starts with "/".
QString relativeStringWithBaseString(const QString &path, const QString &base);
// "a" of "/a/b/c" and of "a/b".
QString firstPathComponent(const QString &path);
// "b/c" of "/a/b/c"; empty when there is one component only.
QString stringByDeletingFirstPathComponent(const QString &path);
// The folder part joined into one name with the separator: "a/b/c.jpg" with
// "___" gives "a___b".
QString flatPathByString(const QString &path, const QString &separator);
// The components joined with the separator: "/a/b/c" with ">" gives "a>b>c".
QString hierarchyPathWithSeparator(const QString &path, const QString &separator);
// Lower-cased, with exactly one trailing "/".
QString lowercaseStringWithSlash(const QString &path);
// The parent folder, lower-cased, with one trailing "/".
QString lowercaseStringByDeletingLastPathComponentWithSlash(const QString &path);
// Joins two phone paths with exactly one "/" and no trailing "/".
QString stringByAppendingPathComponent(const QString &path, const QString &component);
QString lastPathComponent(const QString &path);
QString stringByDeletingLastPathComponent(const QString &path);
QString pathExtension(const QString &path);
// Removes "." components, resolves ".." and doubled "/"; answers an empty
// text when ".." would climb above the first component.
QString standardizedPath(const QString &path);
// True when path equals root or lies below it (component-wise).
bool isPathUnderRoot(const QString &path, const QString &root);

// A name that may be used as one component of a path: not empty, not "." or
// "..", without "/" or NUL.
bool isSafeFileName(const QString &name);
// True when the name's UTF-8 form is longer than a file system allows.
bool isFileNameTooLong(const QString &name);

// A new random identifier in upper-case UUID form.
QString stringWithNewUUID();

} // namespace NSStringZVPath
