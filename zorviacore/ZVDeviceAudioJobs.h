#pragma once
// The device client's music: the library of songs grouped into albums and
// artists, the album pictures, and the local copies that the audio player
// plays.
//
// Local copies. Each phone gets a private folder (mode 0700, owned by the
// user, checked before use) below the play folder root, named by a hash of
// its serial number; a song's copy there is named by a hash of its phone path
// plus its lower-cased extension, and only songs whose extension the
// framework counts as audio get one. So no text of the phone ever becomes
// part of a local path. startServing() readies the folder; until it has,
// playUrl() answers none.
//
// Threads: the library and the album pictures answer once, on the main
// thread (a callback bound to a receiver on the receiver's thread); copies
// run on the framework's workers and answer the same way.

#include "zorviacore/ZVDeviceClient.h"
#include "zorviacore/ZVDeviceSession.h"

#include <QMutex>

class ZVDeviceAudioJobs
{
public:
    explicit ZVDeviceAudioJobs(std::shared_ptr<ZVDeviceSession> session) : m_session(std::move(session)) {}

    void fetchLibrary(ZVDeviceClient::LibraryCallback callback);
    ZVOperationPtr albumThumbnails(const ZVFileList &albums, ZVDeviceClient::ErrorCallback callback);

    bool startServing();
    QUrl playUrl(const ZVFilePtr &song) const;
    void copyForPlay(const ZVFilePtr &song, ZVDeviceClient::UrlCallback callback);

    // Below which the phones' folders are made; by default the application's
    // temporary folder (named after its bundle identifier in the system's
    // temporary folder).
    static void setPlayFolderRoot(const QString &root);
    static QString playFolderRoot();
    // The largest side of an album picture handed back.
    static constexpr int ThumbnailSide = 256;

private:
    std::shared_ptr<ZVDeviceSession> m_session;
    mutable QMutex m_mutex;
    QString m_folder;
};
