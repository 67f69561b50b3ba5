#pragma once
// Download-and-open: phone items fetched one after the other, each into its
// own folder in the application's temporary folder (a name conflict there is
// replaced), then opened together with the application named, or each with
// its default one. The sheet comes up after the delay with the share of all
// items; Stop or an error ends the request, and a stopped request leaves no
// copy of it behind.

#include "content/ZVPageTransfer.h"

#include "zorviacore/ZVFile.h"

class ZVPageOpenTransfer : public ZVPageTransfer
{
public:
    // files: the items still to fetch (those with a copy already there are opened by the page).
    static std::shared_ptr<ZVPageOpenTransfer> create(ZVRightViewController *page, const ZVFileList &files,
                                                      const QString &bundleIdentifier);

    // The application's temporary folder holds the copies that are opened. A
    // clean-up deletes it, and its name in the shared temporary folder is
    // predictable, so it is made again private to the user, and a link or
    // another user's folder found there is never written to.
    static bool ensurePrivateTemporaryFolder(platform::Error *error);

protected:
    void run(ZVDeviceClient *phone) override;
    void failWithoutPhone(const platform::Error &error) override;

private:
    ZVPageOpenTransfer(ZVRightViewController *page, const QString &bundleIdentifier);

    // Fetches the next pending item, or ends the request when none is left.
    void startNext();
    void analysis(quint64 totalBytes);
    bool progress(quint64 bytesDone);
    void postdownload(const QString &hostPath, bool success);
    // One item's end: the next item, or the end of the request.
    void itemFinished(const platform::Error &error, bool stopped);
    // Ends the whole request: after the last item, a stop or an error.
    void end(const platform::Error &error, bool stopped);
    // Ends it because the file's folder in the temporary folder could not be
    // made private; the user is told which file and why.
    void endWithFolderRefused(const ZVFilePtr &file, const platform::Error &folderError);

    QString m_bundleIdentifier;
    // The file whose folder was refused, once one was.
    QString m_folderRefusedName;
};
