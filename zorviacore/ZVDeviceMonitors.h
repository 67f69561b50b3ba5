#pragma once
// The monitors of one device client: the blocks registered for information,
// library, file, clipboard and folder changes, and the one listener on the
// transport's change events that feeds them. Registering a kind again
// replaces its block; the listener is added with the first block and removed
// by stop(), after which no block is called again. Folder registrations
// report on the main thread, in order, and never after their unregistering.
// The file-change block is the photo sync monitor's: it hears only while the
// phone's sync monitor is on for the session's computer, and not of a sync's
// own changes.

#include "zorviacore/ZVDeviceClient.h"
#include "zorviacore/ZVDeviceSession.h"

#include <QMap>
#include <QMutex>
#include <QPair>

class ZVDeviceMonitors : public std::enable_shared_from_this<ZVDeviceMonitors>
{
public:
    explicit ZVDeviceMonitors(std::shared_ptr<ZVDeviceSession> session);

    void setInfoBlock(ZVDeviceClient::DeviceInfoCallback block);
    void setPhotoBlock(ZVDeviceClient::ChangeBlock block);
    void setVideoBlock(ZVDeviceClient::ChangeBlock block);
    void setAudioBlock(ZVDeviceClient::ChangeBlock block);
    void setFileBlock(ZVDeviceClient::ChangeBlock block);
    void setClipboardBlock(ZVDeviceClient::ClipboardChangeBlock block);
    // Answers the registration's identifier; empty without a directory.
    QString addDirectoryBlock(const ZVFilePtr &directory, ZVDeviceClient::DirectoryChangedBlock block);
    void removeDirectoryBlock(const QString &uuid);

    // Forgets every block and stops listening to the phone.
    void stop();

private:
    template <typename Block>
    void install(Block ZVDeviceMonitors::*member, Block block);
    void ensureListening();
    void onChanges(const ZVTransportChanges &changes);
    // Hands one folder report to its registration's block on the main thread.
    void deliverDirectoryChange(const QString &uuid, const QString &type, const QString &path);

    std::shared_ptr<ZVDeviceSession> m_session;
    QMutex m_mutex;
    ZVDeviceClient::DeviceInfoCallback m_infoBlock;
    ZVDeviceClient::ChangeBlock m_photoBlock;
    ZVDeviceClient::ChangeBlock m_videoBlock;
    ZVDeviceClient::ChangeBlock m_audioBlock;
    ZVDeviceClient::ChangeBlock m_fileBlock;
    ZVDeviceClient::ClipboardChangeBlock m_clipboardBlock;
    // uuid → (folder, block)
    QMap<QString, QPair<QString, ZVDeviceClient::DirectoryChangedBlock>> m_directoryBlocks;
    int m_listenerToken = 0;
};
