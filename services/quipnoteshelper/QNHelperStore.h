#pragma once
// The note helper's storage: notes, attachments, groups, tags and the sync
// tombstones in one SQLite file through the record mapper.
//
// - Notes keep `global_order` with the newest note highest; lists are read
//   highest order first. A list query without a condition answers nothing.
// - `local_uuid` is unique: inserting a record whose identity is stored
//   already answers the stored row id and stores nothing new.
// - An update is taken into the stored note through
//   `setModifiedMaskAndTimeCompareModel`, so every change lands in the mask.
// - A search (`contain_str`) finds the text in a note's text with letter case
//   and compatibility forms set aside in every script: both sides are compared
//   in Unicode's NFKC case-folded form (ICU), so "STRASSE" finds "Straße",
//   "ΟΔΌΣ" finds "οδός" and full-width letters their plain forms; accents
//   still count ("e" does not find "é").
// - Attachment files must lie inside the shared folder: a record whose
//   `local_path` leads elsewhere is refused, and only files inside it are ever
//   deleted (removing a note or attachment deletes its files).
// Not thread-safe: the helper calls it from its one database thread.

#include "ZVDBModelConvertor/ZVDBModelConvertor.h"
#include "core/QNAttachModel.h"
#include "core/QNConditionModel.h"
#include "core/QNCountModel.h"
#include "core/QuipnoteModel.h"

#include <QString>
#include <memory>
#include <utility>

class QNHelperStore
{
public:
    // Opens the database at once unless told to wait for open().
    QNHelperStore(const QString &databasePath, const QString &sharedFolder, bool openNow = true);

    // Opens (and creates) the database with its tables; true when it is open.
    bool open();
    bool isOpen() const;
    ZVDBModelConvertor &db() { return *m_db; }
    const QString &sharedFolder() const { return m_sharedFolder; }

    // (stored, row id)
    std::pair<bool, qint64> insertQuipnote(const QuipnoteModel &note);
    bool updateQuipnote(const QuipnoteModel &edited);
    bool removeQuipnote(const QuipnoteModel &note);
    QList<QuipnoteModelPtr> selectQuipnotesWithCondition(const QNConditionModel *condition);
    QNCountModelPtr countQuipnotes();
    // Puts the notes right below the target (at the top without one) and
    // marks every note whose order changed.
    bool updateOrderOfQuipnotesToQuipnote(const QList<QuipnoteModelPtr> &notes, const QuipnoteModelPtr &target);

    std::pair<bool, qint64> insertQNAttach(const QNAttachModel &attach);
    bool removeQNAttach(const QNAttachModel &attach);
    bool updateQNAttachLocalPath(const QNAttachModel &attach);
    QList<QNAttachModelPtr> selectQNAttachsForQuipnote(const QuipnoteModel &note);

    // Groups and tags: plain rows.
    std::pair<bool, qint64> insertRecord(const ZVBaseModel &record);
    bool updateRecord(const ZVBaseModel &record);
    bool removeRecord(const ZVBaseModel &record);
    QList<std::shared_ptr<ZVBaseModel>> selectRecords(const QMetaObject *cls);

    // The stored note with the record's identity (local_uuid, else row id).
    QuipnoteModelPtr storedNote(const QuipnoteModel &note);
    QNAttachModelPtr storedAttach(const QNAttachModel &attach);
    qint64 highestOrder();
    // Whether the path names a place inside the shared folder (after
    // resolving "..", and links of the part that exists).
    bool isInsideSharedFolder(const QString &path) const;
    // Deletes the file when it lies inside the shared folder.
    void deleteFileInsideSharedFolder(const QString &path) const;

private:
    std::unique_ptr<ZVDBModelConvertor> m_db;
    QString m_databasePath;
    QString m_sharedFolder;
};
