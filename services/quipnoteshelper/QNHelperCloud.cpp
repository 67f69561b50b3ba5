/*
 * Syncs the helper's database with a folder of small CBOR files, using the version number in each
 * file to tell which side is newer. A sync first turns local tombstones into deleted entries, then
 * walks the notes, then the attachments; the order matters because each step builds on the one
 * before. Both walks load their cloud folder into a hash, take out the entries that match a local
 * row and treat what is left as new from the cloud. The changes gather in one Outcome for the
 * caller to pass on. Downloading an attachment's bytes stands apart from the sync and does not
 * touch the database.
 */
#include "quipnoteshelper/QNHelperCloud.h"

#include "Categories/NSString+MD5.h"
#include "Utils/ZVLogger.h"
#include "core/QNRecordCoder.h"
#include "platform/AtomicFile.h"
#include "quipnoteshelper/QNSyncTombstoneModel.h"

#include <QCborMap>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QStandardPaths>

namespace {

const QString NotesFolder = QStringLiteral("notes");
const QString AttachmentsFolder = QStringLiteral("attachments");
// Also the first part of the uri stored in uploaded attachment records, so a new name here would
// not match records already in the cloud.
const QString FilesFolder = QStringLiteral("files");
constexpr qint64 DownloadStep = 256 * 1024;

// A cloud file as read into memory. Version 0 doubles as "no such entry", because a lookup that
// misses yields a default Entry.
struct Entry
{
    QCborValue record;
    bool deleted = false;
    qint64 version = 0;
};

// The shift leaves 62 random bits and the 1 added gives a range from 1 to 2^62, so the result fits
// a qint64 and is never 0, which marks a record that has not been synced.
qint64 newSyncId()
{
    return qint64(QRandomGenerator::system()->generate64() >> 2) + 1;
}

// Keys the entries by file name, which is the sync id in decimal. Names that are not numbers and
// files that cannot be opened are left out, so to the callers they look like entries missing from
// the cloud.
QHash<qint64, Entry> readEntries(const QString &folder)
{
    QHash<qint64, Entry> entries;
    const QStringList names = QDir(folder).entryList(QDir::Files);
    for (const QString &name : names) {
        bool ok = false;
        const qint64 syncId = name.toLongLong(&ok);
        if (!ok)
            continue;
        QFile file(folder + QLatin1Char('/') + name);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Content that is not a CBOR map becomes an empty map, and so an entry that is not
        // deleted, has version 0 and holds an undefined record.
        const QCborMap map = QCborValue::fromCbor(file.readAll()).toMap();
        Entry entry;
        entry.record = map.value(QStringLiteral("record"));
        entry.deleted = map.value(QStringLiteral("deleted")).toBool();
        entry.version = map.value(QStringLiteral("version")).toInteger();
        entries.insert(syncId, entry);
    }
    return entries;
}

// Replaces the whole entry in one atomic write. Callers change the database only after a true
// result, so a failed write leaves the local row as it was and a later sync tries again.
bool writeEntry(const QString &folder, qint64 syncId, const QCborValue &record, bool deleted, qint64 version)
{
    QCborMap map;
    map.insert(QStringLiteral("record"), record);
    map.insert(QStringLiteral("deleted"), deleted);
    map.insert(QStringLiteral("version"), version);
    platform::Error error;
    if (!platform::AtomicFile::write(folder + QLatin1Char('/') + QString::number(syncId), map.toCborValue().toCbor(),
                                     &error)) {
        ZVLogger::error(QStringLiteral("A cloud record could not be written: %1").arg(error.description()));
        return false;
    }
    return true;
}

} // namespace

QNHelperCloud::QNHelperCloud(QNHelperStore &store, QString cloudRoot) : m_store(store), m_root(std::move(cloudRoot)) {}

QString QNHelperCloud::defaultCloudRoot()
{
    const QString configured = qEnvironmentVariable("TANDEMO_QUIPNOTES_CLOUD_DIR");
    if (!configured.isEmpty())
        return configured;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/QuipnotesCloud");
}

QString QNHelperCloud::accountFolder(const QString &userId) const
{
    return m_root + QLatin1Char('/') + NSStringMD5::MD5String(userId);
}

// Makes the folders, then runs the three steps. If a folder cannot be made, it stops before any of
// them, with FolderError and a synced count of 0.
QNHelperCloud::Outcome QNHelperCloud::syncAccount(const QString &userId)
{
    Outcome outcome;
    const QString folder = accountFolder(userId);
    for (const QString &sub : {NotesFolder, AttachmentsFolder, FilesFolder}) {
        if (!QDir().mkpath(folder + QLatin1Char('/') + sub)) {
            ZVLogger::error(QStringLiteral("The cloud folder cannot be made"));
            outcome.errorCode = FolderError;
            return outcome;
        }
    }
    // Must come first: a note deleted here but still live in the cloud would otherwise be taken
    // for a new one by syncNotes and inserted again.
    pushTombstones(folder);
    syncNotes(folder, outcome);
    syncAttachments(folder, outcome);
    // Counted after both walks, so notes that got their sync id in this run are included.
    outcome.syncedCount =
        m_store.db().rowCountOfTableWithCondition(&QuipnoteModel::staticMetaObject, {QStringLiteral("sync_id != 0")});
    return outcome;
}

// Writes a deleted entry for each tombstone and drops the tombstone once that entry is stored. The
// entry stays in the cloud, since other computers learn of the deletion from it.
void QNHelperCloud::pushTombstones(const QString &folder)
{
    const auto tombstones = m_store.db().selectModels<QNSyncTombstoneModel>();
    if (!tombstones)
        return;
    for (const auto &tombstone : *tombstones) {
        const QString kindFolder =
            folder + QLatin1Char('/') + (tombstone->kind == QLatin1String("note") ? NotesFolder : AttachmentsFolder);
        const QHash<qint64, Entry> entries = readEntries(kindFolder);
        // One above the cloud's version: an entry at 5 becomes 6, and a missing one counts as 0
        // and becomes 1.
        const qint64 version = entries.value(tombstone->sync_id).version + 1;
        if (writeEntry(kindFolder, tombstone->sync_id, QCborValue(QCborValue::Null), true, version)) {
            if (tombstone->kind == QLatin1String("attach"))
                QFile::remove(folder + QLatin1Char('/') + FilesFolder + QLatin1Char('/') +
                              QString::number(tombstone->sync_id));
            m_store.db().zvdb_deleteModel(tombstone.get());
        }
    }
}

// Each local note takes one of these paths: first upload, upload again, removal, plain upload of
// changes, or merge. What then remains in the hash is inserted as new notes.
void QNHelperCloud::syncNotes(const QString &folder, Outcome &outcome)
{
    const QString notesFolder = folder + QLatin1Char('/') + NotesFolder;
    QHash<qint64, Entry> cloud = readEntries(notesFolder);
    const auto locals = m_store.db().selectModels<QuipnoteModel>();
    if (!locals)
        return;

    // Sets the new version and clears the change mask in memory, then writes the cloud entry, then
    // the database row. If the cloud write fails, the row keeps its old mask and version, so the
    // change still counts as unsent.
    auto upload = [&](const QuipnoteModelPtr &note, qint64 version) {
        note->setVersion(version);
        note->setModifiedMask(0);
        if (!note->text().isNull())
            note->setCloudTextMD5(NSStringMD5::MD5String(note->text()));
        if (writeEntry(notesFolder, note->sync_id(), QNRecordCoder::encode(note), false, version))
            m_store.db().zvdb_updateModel(note.get());
    };

    for (const QuipnoteModelPtr &local : *locals) {
        if (local->sync_id() == 0) {
            local->setSync_id(newSyncId());
            upload(local, 1);
            continue;
        }
        const auto found = cloud.constFind(local->sync_id());
        // The note has a sync id but the cloud has no entry for it, so it is put there again with
        // its own version, or 1 if that is lower.
        if (found == cloud.constEnd()) {
            upload(local, qMax<qint64>(local->version(), 1));
            continue;
        }
        // A copy, because the remove on the next line makes the iterator invalid. Removing the
        // entry also keeps the last loop from seeing this note as new.
        const Entry entry = found.value();
        cloud.remove(local->sync_id());
        // Checked before the versions, so a deletion in the cloud wins even over unsent local
        // changes.
        if (entry.deleted) {
            m_store.removeQuipnote(*local);
            // The cloud deleted it already: no tombstone is needed.
            m_store.db().zvdb_deleteFromTableWhere(&QNSyncTombstoneModel::staticMetaObject,
                                                   {QStringLiteral("sync_id = ?"), {local->sync_id()}});
            outcome.changes.append({local, 3});
            continue;
        }
        const QuipnoteModelPtr remote = QNRecordCoder::decode<QuipnoteModel>(entry.record);
        if (!remote)
            continue;
        // The cloud has nothing newer. With both sides at 3, a note with a change mask goes up as
        // 4 and one without is left alone.
        if (entry.version <= local->version()) {
            if (local->modifiedMask() != 0)
                upload(local, local->version() + 1);
            continue;
        }
        const QuipnoteModelPtr merged = local->mergWithCloudQNModel(*remote);
        if (local->modifiedMask() != 0) {
            // Changed here and in the cloud since the last sync: the local
            // changes win field by field and the note carries the mark.
            merged->setConflict_syncid(remote->sync_id() != 0 ? remote->sync_id() : local->sync_id());
            // With the local note at 3 and the cloud at 5, the merged note becomes 6, so computers
            // that already hold 5 see it as newer.
            upload(merged, entry.version + 1);
        } else {
            merged->setVersion(entry.version);
            m_store.db().zvdb_updateModel(merged.get());
        }
        outcome.changes.append({merged, 2});
    }

    // What the cloud has and this computer has not.
    qint64 order = m_store.highestOrder();
    for (auto it = cloud.constBegin(); it != cloud.constEnd(); ++it) {
        if (it.value().deleted)
            continue;
        const QuipnoteModelPtr remote = QNRecordCoder::decode<QuipnoteModel>(it.value().record);
        if (!remote)
            continue;
        // Row id, change mask and order are local matters, so they are set anew, while sync id and
        // version come from the entry itself.
        remote->setAutoincrement_id(0);
        remote->setSync_id(it.key());
        remote->setVersion(it.value().version);
        remote->setModifiedMask(0);
        // New notes go after the highest order in use: if that is 7, the first gets 8 and the next
        // 9.
        remote->setGlobal_order(++order);
        if (!remote->text().isNull())
            remote->setCloudTextMD5(NSStringMD5::MD5String(remote->text()));
        if (m_store.storedNote(*remote))
            continue; // the same note under another cloud identity
        if (m_store.db().zvdb_insertModel(remote.get())) {
            outcome.changes.append({remote, 1});
            outcome.orderChanged = true;
        }
    }
}

// Needs syncNotes to have run, as attachments are tied to their notes by the note's sync id.
// Attachments that already have a sync id are checked for deletion only; their versions are not
// compared.
void QNHelperCloud::syncAttachments(const QString &folder, Outcome &outcome)
{
    const QString entriesFolder = folder + QLatin1Char('/') + AttachmentsFolder;
    const QString filesFolder = folder + QLatin1Char('/') + FilesFolder;
    QHash<qint64, Entry> cloud = readEntries(entriesFolder);
    const auto locals = m_store.db().selectModels<QNAttachModel>();
    if (!locals)
        return;
    for (const QNAttachModelPtr &local : *locals) {
        if (local->sync_id() != 0) {
            const auto found = cloud.constFind(local->sync_id());
            if (found != cloud.constEnd() && found->deleted) {
                m_store.removeQNAttach(*local);
                m_store.db().zvdb_deleteFromTableWhere(&QNSyncTombstoneModel::staticMetaObject,
                                                       {QStringLiteral("sync_id = ?"), {local->sync_id()}});
                outcome.changes.append({local, 3});
            }
            cloud.remove(local->sync_id());
            continue;
        }
        QuipnoteModel owner;
        owner.setAutoincrement_id(qint64(local->quipnote_aid()));
        const QuipnoteModelPtr note = m_store.storedNote(owner);
        // Without a synced owner, other computers could not place the attachment, so it waits for
        // a later sync.
        if (!note || note->sync_id() == 0)
            continue;
        const qint64 syncId = newSyncId();
        const QString target = filesFolder + QLatin1Char('/') + QString::number(syncId);
        // The file is copied before its record is written, so a record does not appear ahead of
        // its file. If the copy fails, the attachment keeps sync id 0 and is tried again.
        if (!local->local_path().isEmpty() && m_store.isInsideSharedFolder(local->local_path()) &&
            !QFile::copy(local->local_path(), target)) {
            ZVLogger::error(QStringLiteral("An attachment file could not be uploaded"));
            continue;
        }
        local->setSync_id(syncId);
        local->setVersion(1);
        local->setQuipnote_syncid(note->sync_id());
        local->setUri(FilesFolder + QLatin1Char('/') + QString::number(syncId));
        // A copy, so that clearing the path for the cloud leaves the local row's own path in
        // place.
        const auto record = QNRecordCoder::copy(*local);
        record->setLocal_path(QString()); // a path of this computer means nothing elsewhere
        if (writeEntry(entriesFolder, syncId, QNRecordCoder::encode(record), false, 1))
            m_store.db().zvdb_updateModel(local.get());
    }
    for (auto it = cloud.constBegin(); it != cloud.constEnd(); ++it) {
        if (it.value().deleted)
            continue;
        const QNAttachModelPtr remote = QNRecordCoder::decode<QNAttachModel>(it.value().record);
        if (!remote)
            continue;
        const auto owners =
            m_store.db().selectModels<QuipnoteModel>({QStringLiteral("sync_id = ?"), {remote->quipnote_syncid()}});
        // The owning note is not here, so the attachment is passed over; its entry stays in the
        // cloud and is looked at again in the next sync.
        if (!owners || owners->isEmpty())
            continue;
        remote->setAutoincrement_id(0);
        remote->setSync_id(it.key());
        remote->setQuipnote_aid(quint64(owners->first()->autoincrement_id()));
        // Only the record arrives here. The bytes are fetched on request through
        // downloadAttachment.
        remote->setLocal_path(QString());
        if (m_store.storedAttach(*remote))
            continue;
        if (m_store.db().zvdb_insertModel(remote.get()))
            outcome.changes.append({remote, 1});
    }
}

std::optional<QByteArray> QNHelperCloud::downloadAttachment(const QString &userId, const QNAttachModel &attach,
                                                            const std::function<void(double)> &progress,
                                                            platform::Error *error)
{
    const QString folder = accountFolder(userId);
    const QString uri = attach.uri();
    const QString path = QDir::cleanPath(folder + QLatin1Char('/') + uri);
    auto fail = [&](qint64 code, const QString &text) -> std::optional<QByteArray> {
        if (error)
            *error = platform::Error::withDescription(QStringLiteral("NSPOSIXErrorDomain"), code, text);
        return std::nullopt;
    };
    // The uri comes from a record, so it is checked twice: for an absolute path or a ".." part,
    // and then as a cleaned path. The slash after the folder keeps a sibling whose name merely
    // begins the same from matching.
    if (uri.isEmpty() || QDir::isAbsolutePath(uri) || uri.split(QLatin1Char('/')).contains(QStringLiteral("..")) ||
        !path.startsWith(folder + QLatin1Char('/')))
        return fail(EACCES, QStringLiteral("The attachment's place lies outside the account's cloud folder."));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(ENOENT, QStringLiteral("The attachment is not in the cloud."));
    const qint64 total = file.size();
    QByteArray data;
    data.reserve(total);
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(DownloadStep);
        // An empty read before the end of the file is a failure. The part read so far is dropped.
        if (chunk.isEmpty())
            return fail(EIO, file.errorString());
        data += chunk;
        // A file of 600 KiB is read in steps of 256, 256 and 88 KiB, which reports about 0.43,
        // 0.85 and 1.0.
        if (progress)
            progress(total > 0 ? double(data.size()) / double(total) : 1.0);
    }
    // The loop does not run for an empty file, so its completion is reported here.
    if (total == 0 && progress)
        progress(1.0);
    return data;
}
