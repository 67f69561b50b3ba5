/*
 * Turns the transport's batches of change events into calls of the registered blocks. The setters
 * and addDirectoryBlock store a block under m_mutex and then make sure the single listener is
 * there; onChanges copies the blocks, sorts a batch into one notice per kind and calls each block
 * at most once with it. Folder registrations are served apart, one report per change, through the
 * main queue. Blocks are called without the mutex held, so they may register or unregister from
 * inside.
 */
#include "zorviacore/ZVDeviceMonitors.h"

#include "platform/Dispatch.h"
#include "zorviacore/NSString+ZVPath.h"
#include "zorviacore/ZVAudioFile.h"
#include "zorviacore/ZVDeviceClipboardJobs.h"
#include "zorviacore/ZVDevicePhotoSyncJobs.h"
#include "zorviacore/ZVImageFile.h"
#include "zorviacore/ZVVideoFile.h"

#include <QMutexLocker>

using platform::Error;
using namespace NSStringZVPath;

namespace {

// One level with a leading dot is enough: "/a/.b/c.jpg" splits into "a", ".b" and "c.jpg" and is
// hidden, though the file's own name is not.
bool isHiddenPath(const QString &path)
{
    for (const QString &part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        if (part.startsWith(QLatin1Char('.')))
            return true;
    return false;
}

// Registered folders and the parents of changed items both pass through here, so they can be
// compared as plain strings: "/a/b/" and "/a/b" give the same key. The size check keeps the root
// "/" from becoming empty.
QString folderKey(const QString &path)
{
    QString key = standardizedPath(path);
    while (key.size() > 1 && key.endsWith(QLatin1Char('/')))
        key.chop(1);
    return key;
}

} // namespace

// Listening cannot start here: ensureListening needs weak_from_this, which works only once a
// shared_ptr owns the object.
ZVDeviceMonitors::ZVDeviceMonitors(std::shared_ptr<ZVDeviceSession> session) : m_session(std::move(session)) {}

// The lock must end before ensureListening, which takes the same non-recursive mutex and would
// otherwise deadlock. Storing an empty block silences its kind but leaves the listener in place.
template <typename Block>
void ZVDeviceMonitors::install(Block ZVDeviceMonitors::*member, Block block)
{
    {
        QMutexLocker lock(&m_mutex);
        this->*member = std::move(block);
    }
    ensureListening();
}

void ZVDeviceMonitors::setInfoBlock(ZVDeviceClient::DeviceInfoCallback block)
{
    install(&ZVDeviceMonitors::m_infoBlock, std::move(block));
}

void ZVDeviceMonitors::setPhotoBlock(ZVDeviceClient::ChangeBlock block)
{
    install(&ZVDeviceMonitors::m_photoBlock, std::move(block));
}

void ZVDeviceMonitors::setVideoBlock(ZVDeviceClient::ChangeBlock block)
{
    install(&ZVDeviceMonitors::m_videoBlock, std::move(block));
}

void ZVDeviceMonitors::setAudioBlock(ZVDeviceClient::ChangeBlock block)
{
    install(&ZVDeviceMonitors::m_audioBlock, std::move(block));
}

void ZVDeviceMonitors::setFileBlock(ZVDeviceClient::ChangeBlock block)
{
    install(&ZVDeviceMonitors::m_fileBlock, std::move(block));
}

void ZVDeviceMonitors::setClipboardBlock(ZVDeviceClient::ClipboardChangeBlock block)
{
    install(&ZVDeviceMonitors::m_clipboardBlock, std::move(block));
}

QString ZVDeviceMonitors::addDirectoryBlock(const ZVFilePtr &directory, ZVDeviceClient::DirectoryChangedBlock block)
{
    if (!directory)
        return {};
    const QString uuid = stringWithNewUUID();
    {
        QMutexLocker lock(&m_mutex);
        // The folder is stored as its key, ready for the comparison in onChanges. Several
        // registrations may name the same folder, as each has its own identifier.
        m_directoryBlocks.insert(uuid, {folderKey(directory->path()), std::move(block)});
    }
    ensureListening();
    return uuid;
}

// An unknown or already removed identifier does nothing. The listener stays even when the last
// registration goes; only stop() removes it.
void ZVDeviceMonitors::removeDirectoryBlock(const QString &uuid)
{
    QMutexLocker lock(&m_mutex);
    m_directoryBlocks.remove(uuid);
}

void ZVDeviceMonitors::stop()
{
    int token = 0;
    {
        QMutexLocker lock(&m_mutex);
        token = m_listenerToken;
        // With the token at 0 a second stop() removes nothing, and a later registration can listen
        // again.
        m_listenerToken = 0;
        m_infoBlock = nullptr;
        m_photoBlock = nullptr;
        m_videoBlock = nullptr;
        m_audioBlock = nullptr;
        m_fileBlock = nullptr;
        m_clipboardBlock = nullptr;
        m_directoryBlocks.clear();
    }
    // Done without the mutex, so an onChanges waiting for it can go on while the listener is being
    // removed.
    if (token && m_session->transport())
        m_session->transport()->removeChangeListener(token);
}

// Without a phone, or while the session quits, the block just registered stays stored but nothing
// feeds it; the next registration tries again.
void ZVDeviceMonitors::ensureListening()
{
    const auto &transport = m_session->transport();
    if (!transport || m_session->isQuitting())
        return;
    // Held across both the check and the adding, so two threads registering at once cannot add two
    // listeners.
    QMutexLocker lock(&m_mutex);
    if (m_listenerToken)
        return;
    // The listener holds a weak pointer, so it does not keep this object alive; changes that come
    // after its end are ignored.
    std::weak_ptr<ZVDeviceMonitors> weak = weak_from_this();
    m_listenerToken = transport->addChangeListener([weak](const ZVTransportChanges &changes) {
        if (auto self = weak.lock())
            self->onChanges(changes);
    });
}

void ZVDeviceMonitors::onChanges(const ZVTransportChanges &changes)
{
    if (m_session->isQuitting())
        return;
    ZVDeviceClient::DeviceInfoCallback info;
    ZVDeviceClient::ChangeBlock photo, video, audio, fileChanged;
    ZVDeviceClient::ClipboardChangeBlock clipboard;
    QMap<QString, QPair<QString, ZVDeviceClient::DirectoryChangedBlock>> directories;
    {
        // The copies let the rest run unlocked, through calls to the phone and into blocks that
        // may come back to this object.
        QMutexLocker lock(&m_mutex);
        info = m_infoBlock;
        photo = m_photoBlock;
        video = m_videoBlock;
        audio = m_audioBlock;
        fileChanged = m_fileBlock;
        clipboard = m_clipboardBlock;
        directories = m_directoryBlocks;
    }

    ZVDeviceTransport &transport = *m_session->transport();
    ZVFileListMap photoNotice, videoNotice, audioNotice, fileNotice;
    bool infoChanged = false;
    bool clipboardChanged = false;
    for (const ZVTransportChange &change : changes) {
        // Only a flag is set, so several such changes in one batch cost one reading of the
        // information.
        if (change.kind == ZVTransportChange::InfoChanged || change.kind == ZVTransportChange::HeartbeatLost) {
            infoChanged = true;
            continue;
        }
        if (change.kind == ZVTransportChange::ClipboardChanged) {
            clipboardChanged = true;
            continue;
        }
        // Only the direct parent counts: a change of "/a/b/c.txt" reaches registrations of "/a/b",
        // not of "/a". This comes before the filters below, so folder registrations also hear of
        // sub-folders, hidden items and files of any type.
        const QString parent = folderKey(stringByDeletingLastPathComponent(change.path));
        for (auto entry = directories.cbegin(); entry != directories.cend(); ++entry) {
            if (entry->first != parent || !entry->second)
                continue;
            // Stands for whatever is neither Created nor Deleted, metadata changes included.
            QString type = QStringLiteral("MODIFY");
            if (change.kind == ZVTransportChange::Created)
                type = change.moved ? QStringLiteral("MOVED_TO") : QStringLiteral("CREATE");
            else if (change.kind == ZVTransportChange::Deleted)
                type = change.moved ? QStringLiteral("MOVED_FROM") : QStringLiteral("DELETE");
            deliverDirectoryChange(entry.key(), type, change.path);
        }
        if (change.isDirectory || isHiddenPath(change.path) || transport.isSystemPath(change.path))
            continue;
        const QString ext = pathExtension(change.path);
        const bool isImage = ZVFile::isSupportedImageExt(ext);
        const bool isVideo = ZVFile::isSupportedVideoExt(ext);
        const bool isAudio = ZVFile::isSupportedAudioExt(ext);
        if (!isImage && !isVideo && !isAudio)
            continue;
        ZVFilePtr file;
        QString libraryKey;
        QString fileKey;
        switch (change.kind) {
        case ZVTransportChange::Created:
            // The error is not asked for: a null answer, as for a file that has gone again, drops
            // the change further down.
            file = transport.fileAtPath(change.path, nullptr);
            libraryKey = QStringLiteral("added");
            fileKey = ZVDeviceClientFileChangedTypeAdd;
            break;
        case ZVTransportChange::Modified:
            file = transport.fileAtPath(change.path, nullptr);
            libraryKey = QStringLiteral("modified");
            fileKey = ZVDeviceClientFileChangedTypeModify;
            break;
        case ZVTransportChange::MetaDataModified:
            file = transport.fileAtPath(change.path, nullptr);
            libraryKey = QStringLiteral("modified");
            fileKey = ZVDeviceClientFileChangedTypeMetaDataModify;
            break;
        // The file can no longer be read from the phone, so an object is made from its path alone,
        // its class chosen by the extension.
        case ZVTransportChange::Deleted:
            if (isImage)
                file = std::make_shared<ZVImageFile>(change.path);
            else if (isVideo)
                file = std::make_shared<ZVVideoFile>(change.path);
            else
                file = std::make_shared<ZVAudioFile>(change.path);
            libraryKey = QStringLiteral("deleted");
            fileKey = ZVDeviceClientFileChangedTypeDel;
            break;
        default:
            break;
        }
        if (!file)
            continue;
        // Videos belong to the photo library too. A video created by the user lands in photoNotice
        // and videoNotice under "added" and in fileNotice under its add type; one a sync wrote is
        // left out of fileNotice only.
        if (isImage || isVideo) {
            photoNotice[libraryKey].append(file);
            // The sync monitor tells of the user's changes to what photos
            // hold, never of what a sync wrote itself, nor of a new mode,
            // owner or time on the same bytes.
            if (!change.bySync && !change.attributesOnly)
                fileNotice[fileKey].append(file);
        }
        if (isVideo)
            videoNotice[libraryKey].append(file);
        if (isAudio)
            audioNotice[libraryKey].append(file);
    }
    // A block bound to a receiver that has gone reads as empty here, which
    // spares asking the phone for an answer nobody will see.
    if (photo && !photoNotice.isEmpty())
        photo(photoNotice);
    if (video && !videoNotice.isEmpty())
        video(videoNotice);
    if (audio && !audioNotice.isEmpty())
        audio(audioNotice);
    // The monitor's state is read from the phone, so it is asked last, when there is a block and
    // something to tell.
    if (fileChanged && !fileNotice.isEmpty() && ZVDevicePhotoSyncJobs::isSyncMonitorEnabled(*m_session))
        fileChanged(fileNotice);
    if (infoChanged && info) {
        Error error;
        // The block is called even when the reading fails, and gets the error with the values.
        const QVariantMap values = m_session->readInfo(&error);
        info(values, error);
    }
    if (clipboardChanged && clipboard) {
        // The page that hears this lays out views: the list goes to the main
        // thread even when the block was given unbound.
        Error error;
        // Read here, before the hand-over, so the main thread does not wait for the phone.
        const QList<ZVClipboardPtr> entries = ZVDeviceClipboardJobs::newestFirst(transport.clipboardEntries(&error));
        if (clipboard.isBound())
            clipboard(entries);
        else
            platform::Dispatch::main([clipboard, entries] { clipboard(entries); });
    }
}

// ---- folder registrations ----

void ZVDeviceMonitors::deliverDirectoryChange(const QString &uuid, const QString &type, const QString &path)
{
    // Every report goes through the main queue, in the order the phone told
    // them, and only while its registration still stands: after
    // unregistering, a report already on its way is dropped.
    std::weak_ptr<ZVDeviceMonitors> weak = weak_from_this();
    platform::Dispatch::main([weak, uuid, type, path] {
        const auto self = weak.lock();
        if (!self)
            return;
        ZVDeviceClient::DirectoryChangedBlock block;
        {
            // The lock covers the lookup alone; the block runs after it and may remove its own
            // registration.
            QMutexLocker lock(&self->m_mutex);
            const auto found = self->m_directoryBlocks.constFind(uuid);
            if (found == self->m_directoryBlocks.constEnd())
                return;
            block = found->second;
        }
        if (block)
            block(type, path);
    });
}
