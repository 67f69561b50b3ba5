#pragma once
// An import: local files and folders uploaded into a phone folder of the
// page. A name conflict asks Replace / Keep Both / Stop (with "Apply to All"
// when the selection holds two or more items, remembered across the calls
// that share the caller's answer); the sheet shows after the delay unless
// the user answered Stop. The caller's completion gets the computer paths
// uploaded, each once, in the order they finished, and beside each the phone
// path it was written to (under the new name when the user kept both).

#include "content/ZVPageTransfer.h"

#include <QList>
#include <QUrl>
#include <functional>

class ZVPageImportTransfer : public ZVPageTransfer
{
public:
    using Completion =
        std::function<void(const platform::Error &error, const QStringList &hostPaths, const QStringList &devicePaths)>;

    // totalUrlsCount is the size of the whole selection, or NSNotFound for
    // "these items"; sharedAnswer carries an "Apply to All" answer between calls.
    static std::shared_ptr<ZVPageImportTransfer> create(ZVRightViewController *page, const QList<QUrl> &uploads,
                                                        const ZVViewModelPtr &dir, qint64 totalUrlsCount,
                                                        const std::shared_ptr<qint64> &sharedAnswer,
                                                        bool progressPanelVisible, const Completion &completion);

protected:
    void run(ZVDeviceClient *phone) override;
    void failWithoutPhone(const platform::Error &error) override;

public:
    // The phone folder written into: uniform paths rebased onto the phone's storage.
    static QString targetPathFor(const ZVViewModelPtr &dir, ZVDeviceClient *client);

private:
    ZVPageImportTransfer(ZVRightViewController *page, const QList<QUrl> &uploads, const ZVViewModelPtr &dir,
                         qint64 totalUrlsCount, bool progressPanelVisible, const Completion &completion);

    void analysis(quint64 count, quint64 totalBytes);
    void conflict(const QString &devicePath, const QString &hostPath, qint32 *answer);
    void preupload(const QString &name);
    bool progress(const QUrl &file, quint64 bytesDone);
    void postupload(const QString &hostPath, const QString &devicePath, bool success);
    void finish(const platform::Error &error, quint64 fileCount, bool stopped);
    static bool isPhoneFull(const platform::Error &error);
    // Where an import that failed ended: the file that did not arrive (empty
    // when none was named), the phone folder it was going into, and how many
    // files arrived whole before it.
    struct Stop
    {
        QString name;
        QString place;
        quint64 written = 0;
    };
    Stop lockedStop(const platform::Error &error) const;
    // The text of a stop with a named file (fileKey: folder, file) or without
    // one (beforeFileKey: folder), told with the files copied before it.
    static QString stopMessage(const Stop &stop, const char *fileKey, const char *beforeFileKey);
    // Tells the user why the import failed (a full phone is told apart).
    void tellFailure(ZVRightViewController *owner, const platform::Error &error, const Stop &stop) const;

    QList<QUrl> m_uploads;
    ZVViewModelPtr m_dir;
    qint64 m_totalUrlsCount;
    bool m_progressPanelVisible;
    Completion m_completion;
    QString m_targetPath;
};
