#pragma once
// The per-drag folder that files dragged out of a grid are written into when
// a drop target asks for them. The desktop has no promised-file drag, so the
// drag offers file URLs inside this folder; the page writes the files and
// names them. Every name is checked: a name must be a plain file name (not
// empty, not "." or "..", no "/" and no NUL), and a file only counts when it
// really lies inside the folder, so nothing outside the folder is offered.
//
// The folder is made only inside the application's temporary folder, and
// only once that folder has passed the private-folder check (the user's own
// real folder, closed to others): the name of the temporary folder is
// predictable, and a link or another user's folder in its place would get
// the dragged phone files.

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>
#include <optional>

class IBPromisedFileStaging
{
public:
    // A new folder below the application's temporary folder; removed with
    // the object. Not valid when the temporary folder failed the check.
    IBPromisedFileStaging();

    // The staging of a drag that is about to start, or none: then the user
    // has been told that nothing can be dragged out and what to do, and the
    // drag is not started.
    static std::unique_ptr<IBPromisedFileStaging> createForDrag();

    bool isValid() const { return m_dir && m_dir->isValid(); }
    QString folderPath() const { return isValid() ? m_dir->path() : QString(); }
    QUrl folderUrl() const { return QUrl::fromLocalFile(folderPath()); }
    // Why the folder could not be made (an errno), 0 when it was.
    int folderError() const { return m_error; }

    static bool isAcceptablePromisedName(const QString &name);
    // The path a file of that name has in the folder; empty for a refused name.
    std::optional<QString> filePathForName(const QString &name) const;
    // URLs of the named files that exist inside the folder; refused and
    // missing names are logged and left out.
    QList<QUrl> urlsForPromisedNames(const QStringList &names) const;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    int m_error = 0;
};
