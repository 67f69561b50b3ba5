#pragma once
// The per-drag folder that files dragged out of a grid are written into when
// a drop target asks for them. The desktop has no promised-file drag, so the
// drag offers file URLs inside this folder; the page writes the files and
// names them. Every name is checked: a name must be a plain file name (not
// empty, not "." or "..", no "/" and no NUL), and a file only counts when it
// really lies inside the folder, so nothing outside the folder is offered.

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <optional>

class IBPromisedFileStaging
{
public:
    // A new folder below the application's temporary folder; removed with the object.
    IBPromisedFileStaging();

    bool isValid() const { return m_dir.isValid(); }
    QString folderPath() const { return m_dir.path(); }
    QUrl folderUrl() const { return QUrl::fromLocalFile(m_dir.path()); }

    static bool isAcceptablePromisedName(const QString &name);
    // The path a file of that name has in the folder; empty for a refused name.
    std::optional<QString> filePathForName(const QString &name) const;
    // URLs of the named files that exist inside the folder; refused and
    // missing names are logged and left out.
    QList<QUrl> urlsForPromisedNames(const QStringList &names) const;

private:
    QTemporaryDir m_dir;
};
