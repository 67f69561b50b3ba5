#pragma once
// An export or save-as: phone items copied into a folder of this computer,
// under a new name when one item is saved as. While the client counts the
// items the sheet may come up with "Calculating the size of files..."; a
// conflict asks Replace / Keep Both (Skip for more than four items, or a
// folder among several) / Stop. The caller's completion gets the computer
// paths written and the phone paths they came from.

#include "content/ZVPageTransfer.h"

#include "zorviacore/ZVFile.h"

#include <QUrl>
#include <functional>

class ZVPageExportTransfer : public ZVPageTransfer
{
public:
    using Completion =
        std::function<void(const platform::Error &error, const QStringList &hostPaths, const QStringList &devicePaths)>;

    static std::shared_ptr<ZVPageExportTransfer> create(ZVRightViewController *page, const ZVFileList &files,
                                                        const QUrl &destination, const QString &newFilename,
                                                        const Completion &completion);

protected:
    void run(ZVDeviceClient *phone) override;
    void failWithoutPhone(const platform::Error &error) override;

private:
    ZVPageExportTransfer(ZVRightViewController *page, const ZVFileList &files, const QUrl &destination,
                         const QString &newFilename, const Completion &completion);

    bool enumerate(const ZVFilePtr &file);
    void analysis(quint64 count, quint64 totalBytes);
    void conflict(const ZVFilePtr &file, const QString &hostPath, qint32 *answer);
    void predownload(const QString &name);
    bool progress(const ZVFilePtr &file, quint64 bytesDone);
    void postdownload(const QString &hostPath, const QString &devicePath, bool success);
    void finish(const platform::Error &error, bool stopped);
    // The phone went away (or stopped answering) during the export.
    static bool isPhoneLost(const platform::Error &error);
    // This computer's disk had no room for the file.
    static bool isDiskFull(const platform::Error &error);
    // What the user is told of an export cut short: why, at which file,
    // that nothing of that file was kept, and what was copied before it.
    QString interruptionMessage(bool phoneGone, const platform::Error &error) const;

    ZVFileList m_files;
    QUrl m_destination;
    QString m_newFilename;
    Completion m_completion;
};
