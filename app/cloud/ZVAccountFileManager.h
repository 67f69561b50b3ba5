#pragma once
// Names, makes and removes the per-user folders of the cloud account below
// the Application Support folder: "CloudAccount/<uid>", holding the user's
// database "<uid>.db" and avatar picture. The user id comes from the service,
// so it is checked before it becomes part of a path: only a positive decimal
// number of at most 20 digits names a folder; any other id names nothing and
// every operation on it answers empty or false. An avatar key becomes the
// picture's file name only when it is one plain name that cannot be taken for
// the database; any other key is stored under the SHA-256 of the key, so the
// picture always lands inside the user's folder. Removal never goes through
// a symbolic link: a user folder is removed only when it is a real folder
// directly inside a real "CloudAccount" folder, and links inside it are
// removed as links. The folders are the user's alone (0700) and so is the
// database (0600); the modes of ones left by earlier versions are narrowed
// when they are next used. Class operations only; main thread.

#include <QString>
#include <QStringList>

class ZVAccountFileManager
{
public:
    static inline const QString kCloudDirName = QStringLiteral("CloudAccount");

    // True for "1" … "99999999999999999999": digits only, 1 to 20 of them,
    // not all zero.
    static bool isValidUserID(const QString &uid);
    // The name the avatar of the key is stored under in the user's folder.
    static QString avatarFileNameWithUserIDKey(const QString &uid, const QString &avatarKey);

    // The "CloudAccount" folder, made with its parents when missing.
    static QString cloudDir();
    // The user's folder, made when missing; null for an invalid id.
    static QString cloudAccountUserDirWithID(const QString &uid);
    // Makes the file owner-only (0600), created empty when missing; never
    // follows a symbolic link. False when that failed.
    static bool makeOwnerOnlyFile(const QString &path);
    // Where the avatar of the key lives (nothing is made); null for an invalid id.
    static QString avatarPathWithUserIDKey(const QString &uid, const QString &avatarKey);
    // True when the avatar file exists; makes nothing below "CloudAccount".
    static bool cloudAccountUserDirExistAvatar(const QString &uid, const QString &avatarKey);
    // The users' folders there are, real folders named by a valid id
    // directly inside a real "CloudAccount" folder; nothing is made.
    static QStringList userFolders();
    // True when the user's folder and everything in it was removed or did not
    // exist; false for an invalid id, a link or a file in its place, or a
    // removal that failed.
    static bool deleteCloudAccountUserDirWithID(const QString &uid);
};
