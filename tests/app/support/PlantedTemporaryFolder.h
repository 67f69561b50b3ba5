#pragma once
// What may stand where the application's temporary folder (or a folder in
// it) was once an eject removed it: a link to a folder elsewhere, a link
// that leads nowhere, another user's folder open to everyone, or a folder of
// the user's own left open to others (mode 0777). The planted thing goes
// with the object, so a link is never followed by the next test's clean-up.

#include "Categories/NSApplication+Zorvia.h"
#include "platform/FolderMaker.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace apptest {

class PlantedTemporaryFolder
{
public:
    enum Kind { Link, DanglingLink, ForeignOwner, OpenFolder };

    // Plants at the application's temporary folder, or at a folder inside it
    // (which is then made private first, as its parent is).
    explicit PlantedTemporaryFolder(Kind kind, const QString &at = folder()) : m_kind(kind), m_at(at)
    {
        remove();
        if (m_at != folder())
            platform::FolderMaker::makePrivateFolder(QFileInfo(m_at).absolutePath());
        ::chmod(QFile::encodeName(m_elsewhere.path()).constData(), 0755);
        const QByteArray native = QFile::encodeName(m_at);
        switch (kind) {
        case Link:
            m_planted = QFile::link(m_elsewhere.path(), m_at);
            break;
        case DanglingLink:
            m_planted = QFile::link(gonePath(), m_at);
            break;
        case ForeignOwner:
            // Only root can give a folder away; open to everyone, so even a
            // user without root could write into it.
            m_planted = QDir().mkdir(m_at) && ::chmod(native.constData(), 0777) == 0 &&
                        ::chown(native.constData(), ::getuid() + 1, ::getgid() + 1) == 0;
            break;
        case OpenFolder:
            m_planted = QDir().mkdir(m_at) && ::chmod(native.constData(), 0777) == 0;
            break;
        }
    }
    ~PlantedTemporaryFolder() { remove(); }
    PlantedTemporaryFolder(const PlantedTemporaryFolder &) = delete;
    PlantedTemporaryFolder &operator=(const PlantedTemporaryFolder &) = delete;

    static std::string name(Kind kind)
    {
        switch (kind) {
        case Link:
            return "Link";
        case DanglingLink:
            return "DanglingLink";
        case ForeignOwner:
            return "ForeignOwner";
        case OpenFolder:
            return "OpenFolder";
        }
        return "Unknown";
    }
    static QString folder() { return NSApplicationZorvia::applicationTemporaryFolder(); }
    // Only the user's own folder may be used (and is closed first); anything
    // else in its place is refused.
    static bool isRefused(Kind kind) { return kind != OpenFolder; }
    bool planted() const { return m_planted; }
    // Where the planted thing stands.
    QString at() const { return m_at; }
    // Nothing was written through the planted thing, and it is as planted:
    // the link's target is empty and keeps its mode, the dangling link still
    // leads nowhere, the other user's folder is empty and still theirs.
    bool elsewhereUntouched() const
    {
        const auto empty = [](const QString &path) {
            return QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty();
        };
        struct stat st
        {
        };
        switch (m_kind) {
        case Link:
            return empty(m_elsewhere.path()) && ::stat(QFile::encodeName(m_elsewhere.path()).constData(), &st) == 0 &&
                   (st.st_mode & 07777) == 0755 && QFileInfo(m_at).isSymLink();
        case DanglingLink:
            return !QFileInfo::exists(gonePath()) && QFileInfo(m_at).isSymLink();
        case ForeignOwner:
            return ::lstat(QFile::encodeName(m_at).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
                   st.st_uid == ::getuid() + 1 && empty(m_at);
        case OpenFolder:
            return empty(m_elsewhere.path());
        }
        return false;
    }
    // The folder (or one inside it) is a real folder of the user's, mode 0700.
    static bool isPrivate(const QString &path)
    {
        struct stat st
        {
        };
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
               st.st_uid == ::getuid() && (st.st_mode & 0777) == 0700;
    }

private:
    QString gonePath() const { return m_elsewhere.filePath(QStringLiteral("gone")); }
    void remove() const
    {
        if (QFileInfo(m_at).isSymLink()) {
            QFile::remove(m_at);
            return;
        }
        QDir(m_at).removeRecursively();
        QFile::remove(m_at);
    }

    Kind m_kind;
    QString m_at;
    testsupport::TempDir m_elsewhere;
    bool m_planted = false;
};

// Names the cases of a table over the kinds (testsupport::CaseName uses it).
inline void PrintTo(PlantedTemporaryFolder::Kind kind, std::ostream *os)
{
    *os << PlantedTemporaryFolder::name(kind);
}

} // namespace apptest
