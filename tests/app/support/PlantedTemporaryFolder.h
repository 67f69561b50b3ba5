#pragma once
// What may stand where the application's temporary folder was once an eject
// removed it: a link to a folder elsewhere, or a folder of the user's own
// left open to others. The planted thing goes with the object, so a link is
// never followed by the next test's clean-up.

#include "Categories/NSApplication+Zorvia.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <ostream>
#include <string>
#include <sys/stat.h>

namespace apptest {

class PlantedTemporaryFolder
{
public:
    enum Kind { Link, OpenFolder };

    explicit PlantedTemporaryFolder(Kind kind)
    {
        QDir(folder()).removeRecursively();
        QFile::remove(folder());
        ::chmod(QFile::encodeName(m_elsewhere.path()).constData(), 0755);
        if (kind == Link) {
            m_planted = QFile::link(m_elsewhere.path(), folder());
        } else {
            m_planted = QDir().mkdir(folder()) && ::chmod(QFile::encodeName(folder()).constData(), 0755) == 0;
        }
    }
    ~PlantedTemporaryFolder()
    {
        if (QFileInfo(folder()).isSymLink())
            QFile::remove(folder());
    }
    PlantedTemporaryFolder(const PlantedTemporaryFolder &) = delete;
    PlantedTemporaryFolder &operator=(const PlantedTemporaryFolder &) = delete;

    static std::string name(Kind kind) { return kind == Link ? "Link" : "OpenFolder"; }
    static QString folder() { return NSApplicationZorvia::applicationTemporaryFolder(); }
    bool planted() const { return m_planted; }
    // Nothing was written through the link.
    bool elsewhereUntouched() const
    {
        return QDir(m_elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty();
    }
    // The folder (or one inside it) is a real folder of mode 0700.
    static bool isPrivate(const QString &path)
    {
        struct stat st
        {
        };
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
               (st.st_mode & 0777) == 0700;
    }

private:
    testsupport::TempDir m_elsewhere;
    bool m_planted = false;
};

// Names the cases of a table over the kinds (testsupport::CaseName uses it).
inline void PrintTo(PlantedTemporaryFolder::Kind kind, std::ostream *os)
{
    *os << PlantedTemporaryFolder::name(kind);
}

} // namespace apptest
