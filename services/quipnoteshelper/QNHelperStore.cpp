/*
 * Keeps notes, attachments, groups and tags in one SQLite file, and attachment files and sync
 * marks in step with the rows. Changes to notes and attachments first look up the stored row, by
 * local_uuid or row id, and then work on that row or on a copy, so the caller's record is not
 * written to. Deleting a note or attachment that has a sync_id leaves a tombstone row. Notes carry
 * a global_order, given on insert and renumbered on a move, and lists are read by it from the
 * highest down. The query methods use m_db without a check, so open() has to succeed before them.
 */
#include "quipnoteshelper/QNHelperStore.h"

#include "Utils/ZVLogger.h"
#include "core/QNGroupModel.h"
#include "core/QNRecordCoder.h"
#include "core/QNTagModel.h"
#include "quipnoteshelper/QNSyncTombstoneModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <limits>
#include <sqlite3.h>
#include <unicode/unorm2.h>

namespace {

// The row id settles equal orders: of two notes with order 7 the one with the higher row id comes
// first, so the list has one fixed sequence.
const QString OrderBy = QStringLiteral("global_order DESC, autoincrement_id DESC");

// Copies a record by encoding it and decoding the result as the record's own runtime class, so a
// group stays a group although only a ZVBaseModel reference is held. The callers need a copy
// because their argument is const, and they test it for null.
std::shared_ptr<ZVBaseModel> copyRecord(const ZVBaseModel &record)
{
    return std::static_pointer_cast<ZVBaseModel>(
        QNRecordCoder::decodeRecordOfClass(QNRecordCoder::encodeRecord(&record), record.metaObject()));
}

// The SQL name of the search folding, registered on the store's connection.
constexpr char FoldFunction[] = "qn_search_fold";

// Unicode's NFKC case folding: full case folding (ß → ss, final sigma → σ)
// after compatibility decomposition, so two texts a reader takes for the same
// word in another case compare equal. QString's own folding is the fallback
// should ICU refuse.
QString foldedForSearch(const char16_t *text, qsizetype length)
{
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2 *folding = unorm2_getNFKCCasefoldInstance(&status);
    // ICU counts in int32_t. Below a quarter of that range the casts of the length and of length +
    // 8 cannot overflow; longer text takes the fallback at the end.
    if (U_SUCCESS(status) && length <= std::numeric_limits<int32_t>::max() / 4) {
        // Eight spare units cover the usual growth: "Straße" has 6 units, gets a buffer of 14 and
        // folds to the 7 units of "strasse" in one pass.
        QString out(length + 8, Qt::Uninitialized);
        int32_t written = unorm2_normalize(folding, text, int32_t(length), reinterpret_cast<char16_t *>(out.data()),
                                           int32_t(out.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            // ICU does nothing when handed a failed status, so it is cleared before the second
            // pass. After an overflow, written holds the full length needed: the single character
            // U+FDFA folds to 18 units, too many for the first buffer of 9, and the second is made
            // 18 long.
            status = U_ZERO_ERROR;
            out.resize(written);
            written = unorm2_normalize(folding, text, int32_t(length), reinterpret_cast<char16_t *>(out.data()),
                                       int32_t(out.size()), &status);
        }
        // A result that fills the buffer to its last unit leaves only a "not terminated" warning,
        // which counts as success; QString keeps its own terminator.
        if (U_SUCCESS(status)) {
            out.truncate(written);
            return out;
        }
    }
    return QString(reinterpret_cast<const QChar *>(text), length).toCaseFolded();
}

// Lets SQL fold a column the way the searched text is folded. NULL stays NULL, so instr() gives
// NULL for that row and the search leaves it out.
void foldFunction(sqlite3_context *context, int, sqlite3_value **arguments)
{
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto *text = static_cast<const char16_t *>(sqlite3_value_text16(arguments[0]));
    // NULL values were answered above, so a null pointer here means the conversion to UTF-16 ran
    // out of memory. That is reported as an error instead of being folded as empty text.
    if (!text) {
        sqlite3_result_error_nomem(context);
        return;
    }
    // The byte count is asked for after sqlite3_value_text16, when the value is held as UTF-16.
    // Half of it is the number of code units: 12 bytes are 6 units.
    const QString folded = foldedForSearch(text, sqlite3_value_bytes16(arguments[0]) / 2);
    // SQLITE_TRANSIENT makes SQLite take its own copy, as folded is destroyed when this function
    // returns.
    sqlite3_result_text16(context, folded.utf16(), int(folded.size() * 2), SQLITE_TRANSIENT);
}

} // namespace

// Without openNow there is no database object until open() is called, and isOpen() answers false
// until then.
QNHelperStore::QNHelperStore(const QString &databasePath, const QString &sharedFolder, bool openNow)
    : m_databasePath(databasePath), m_sharedFolder(QDir::cleanPath(sharedFolder))
{
    if (openNow)
        open();
}

bool QNHelperStore::open()
{
    // A connection made by an earlier call is kept; this call then only reports whether it is
    // open.
    if (m_db)
        return m_db->isOpen();
    // SQLite creates a missing database file but not the folder it lies in.
    QDir().mkpath(QFileInfo(m_databasePath).path());
    m_db = std::make_unique<ZVDBModelConvertor>(m_databasePath);
    if (!m_db->isOpen())
        return false;
    // An SQL function belongs to one connection and is not saved in the file, so it is registered
    // at each opening, before a search can name it. The 1 is its number of arguments.
    if (!m_db->createScalarFunction(FoldFunction, 1, foldFunction))
        return false;
    // Each note change is its own commit; with a write-ahead log a commit
    // needs no flush of the database file, and a crash loses no committed
    // change (only a power cut may lose the last ones).
    m_db->executeSQLs(QStringLiteral("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL"));
    // The tables come before the indexes below, because SQLite cannot index a table that does not
    // exist.
    for (const QMetaObject *cls :
         {&QuipnoteModel::staticMetaObject, &QNAttachModel::staticMetaObject, &QNGroupModel::staticMetaObject,
          &QNTagModel::staticMetaObject, &QNSyncTombstoneModel::staticMetaObject})
        m_db->zvdb_createTableWithModelClass(cls);
    // Lists are read by order, identities looked up by local_uuid and
    // attachments by their note: without indexes each is a full scan.
    m_db->executeSQLs(
        QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS QuipnoteModel_uuid ON QuipnoteModel(local_uuid);"
                       "CREATE INDEX IF NOT EXISTS QuipnoteModel_order ON QuipnoteModel(global_order);"
                       "CREATE INDEX IF NOT EXISTS QuipnoteModel_sync ON QuipnoteModel(sync_id);"
                       "CREATE UNIQUE INDEX IF NOT EXISTS QNAttachModel_uuid ON QNAttachModel(local_uuid);"
                       "CREATE INDEX IF NOT EXISTS QNAttachModel_note ON QNAttachModel(quipnote_aid)"));
    return true;
}

bool QNHelperStore::isOpen() const
{
    return m_db && m_db->isOpen();
}

// A local_uuid decides alone: when it is not stored the answer is null, even if the note's row id
// belongs to some row, so one note is not taken for another. The row id counts only for a note
// without a local_uuid.
QuipnoteModelPtr QNHelperStore::storedNote(const QuipnoteModel &note)
{
    if (!note.local_uuid().isEmpty())
        return m_db->selectModelWithLocalUUID<QuipnoteModel>(note.local_uuid());
    // SQLite numbers rows from 1 by itself, so zero or less means the note has no row yet.
    if (note.autoincrement_id() <= 0)
        return {};
    const auto rows =
        m_db->selectModels<QuipnoteModel>({QStringLiteral("autoincrement_id = ?"), {note.autoincrement_id()}});
    return rows && !rows->isEmpty() ? rows->first() : QuipnoteModelPtr();
}

// Follows the same rule as storedNote: the local_uuid alone when there is one, else a positive row
// id.
QNAttachModelPtr QNHelperStore::storedAttach(const QNAttachModel &attach)
{
    if (!attach.local_uuid().isEmpty())
        return m_db->selectModelWithLocalUUID<QNAttachModel>(attach.local_uuid());
    if (attach.autoincrement_id() <= 0)
        return {};
    const auto rows =
        m_db->selectModels<QNAttachModel>({QStringLiteral("autoincrement_id = ?"), {attach.autoincrement_id()}});
    return rows && !rows->isEmpty() ? rows->first() : QNAttachModelPtr();
}

// MAX over an empty table gives one row holding NULL, which reads as 0, and a failed query leaves
// the 0 too. The first note therefore gets order 1.
qint64 QNHelperStore::highestOrder()
{
    qint64 highest = 0;
    m_db->executeSQLActionTypeWithBlock(QStringLiteral("SELECT MAX(global_order) FROM QuipnoteModel"), 0,
                                        [&](bool ok, ZVDBResultSet *rows, const QString &) {
                                            if (ok && rows && rows->next())
                                                highest = rows->value(0).toLongLong();
                                        });
    return highest;
}

std::pair<bool, qint64> QNHelperStore::insertQuipnote(const QuipnoteModel &note)
{
    // Repeating an insert is harmless to the stored note: its row id is answered and its fields
    // stay as they are. A note without a local_uuid gets a new row even when its row id matches a
    // stored one.
    if (const QuipnoteModelPtr stored = storedNote(note); stored && !note.local_uuid().isEmpty())
        return {true, stored->autoincrement_id()};
    const QuipnoteModelPtr row = QNRecordCoder::copy(note);
    if (!row)
        return {false, 0};
    row->setAutoincrement_id(0);
    // One above the highest puts the note at the top of the list: with 41 as the highest it gets
    // 42, whatever order the caller had set.
    row->setGlobal_order(highestOrder() + 1);
    if (!m_db->zvdb_insertModel(row.get()))
        return {false, 0};
    return {true, row->autoincrement_id()};
}

// The stored note takes over the edit and is the one written back. A note that is not stored gives
// false and is not inserted.
bool QNHelperStore::updateQuipnote(const QuipnoteModel &edited)
{
    const QuipnoteModelPtr stored = storedNote(edited);
    if (!stored)
        return false;
    stored->setModifiedMaskAndTimeCompareModel(edited);
    return m_db->zvdb_updateModel(stored.get());
}

bool QNHelperStore::removeQuipnote(const QuipnoteModel &note)
{
    const QuipnoteModelPtr stored = storedNote(note);
    if (!stored)
        return false;
    // Going through removeQNAttach deletes each attachment's file and leaves a tombstone of its
    // own where it has a sync_id.
    for (const QNAttachModelPtr &attach : selectQNAttachsForQuipnote(*stored))
        removeQNAttach(*attach);
    // A sync_id of 0 needs no tombstone. The tombstone is written before the row is deleted,
    // because the sync_id leaves the database with the row and the next sync could not find the
    // cloud copy without it.
    if (stored->sync_id() != 0) {
        QNSyncTombstoneModel tombstone;
        tombstone.sync_id = stored->sync_id();
        tombstone.kind = QStringLiteral("note");
        m_db->zvdb_insertModel(&tombstone);
    }
    return m_db->zvdb_deleteModel(stored.get());
}

QList<QuipnoteModelPtr> QNHelperStore::selectQuipnotesWithCondition(const QNConditionModel *condition)
{
    if (!condition)
        return {};
    QStringList clauses;
    QVariantList arguments;
    // The parameters are bound by position, so clauses and arguments must grow in step. State 1
    // with color 4 gives "state = ? AND color_tag = ?" and the values 1, 4. A zero in either field
    // sets no limit.
    if (condition->state != 0) {
        clauses << QStringLiteral("state = ?");
        arguments << condition->state;
    }
    if (condition->color != 0) {
        clauses << QStringLiteral("color_tag = ?");
        arguments << condition->color;
    }
    if (condition->isScheduled)
        clauses << QStringLiteral("(due_time > 0 OR reminder_time > 0)");
    // Completion needs a flag of its own, since false is also a value to search for: the flag says
    // whether to filter, isCompleted says for what.
    if (condition->hasCompletdCondi) {
        clauses << QStringLiteral("is_completed = ?");
        arguments << int(condition->isCompleted);
    }
    if (!condition->contain_str.isEmpty()) {
        // Plain text on both sides: nothing in the search is a pattern.
        clauses << QStringLiteral("instr(%1(text), ?) > 0").arg(QLatin1String(FoldFunction));
        // The wanted text is folded once here, but the column is folded for each row tested, so
        // this clause gets no help from an index.
        const QString &wanted = condition->contain_str;
        arguments << foldedForSearch(reinterpret_cast<const char16_t *>(wanted.utf16()), wanted.size());
    }
    const ZVDBCondition where =
        clauses.isEmpty() ? ZVDBCondition() : ZVDBCondition(clauses.join(QStringLiteral(" AND ")), arguments);
    // Page -1 reads the whole list. A positive page_size only switches paging on; the number
    // itself is not passed on.
    int page = -1;
    if (condition->page_size > 0)
        page = int(condition->page_index); // the mapper's pages are of its own size
    return m_db->selectModels<QuipnoteModel>(where, OrderBy, page).value_or(QList<QuipnoteModelPtr>());
}

// Counts in one query: a comparison is 1 or 0 in SQLite, so SUM adds up the rows where it holds.
// Three notes in state 1, two of them with color_tag 4, give count 3 and blue_count 2. Except for
// the trash count, which takes state 2, the sums are limited to state 1. EXISTS counts a note
// once, however many attachments it has.
QNCountModelPtr QNHelperStore::countQuipnotes()
{
    auto counts = std::make_shared<QNCountModel>();
    const QString sql = QStringLiteral(
        "SELECT "
        "SUM(state = 1), "
        "SUM(state = 1 AND color_tag = 4), SUM(state = 1 AND color_tag = 1), SUM(state = 1 AND color_tag = 2), "
        "SUM(state = 1 AND color_tag = 3), SUM(state = 1 AND color_tag = 5), "
        "SUM(state = 1 AND (due_time > 0 OR reminder_time > 0)), "
        "SUM(state = 1 AND is_completed = 1), "
        "SUM(state = 2), "
        "SUM(state = 1 AND EXISTS (SELECT 1 FROM QNAttachModel a WHERE a.quipnote_aid = q.autoincrement_id)), "
        "SUM(state = 1 AND reminder_time > 0) "
        "FROM QuipnoteModel q");
    m_db->executeSQLActionTypeWithBlock(sql, 0, [&](bool ok, ZVDBResultSet *rows, const QString &) {
        if (!ok || !rows || !rows->next())
            return;
        // These fields follow the order of the SQL columns. A new count goes at the same place in
        // both, and the loop bound of 11 grows with it. SUM over no rows is NULL, which reads as
        // 0.
        qint64 *fields[] = {&counts->count,           &counts->blue_count,      &counts->red_count,
                            &counts->yellow_count,    &counts->green_count,     &counts->purple_count,
                            &counts->scheduled_count, &counts->completed_count, &counts->trash_count,
                            &counts->hasatt_count,    &counts->reminder_count};
        for (int i = 0; i < 11; ++i)
            *fields[i] = rows->value(i).toLongLong();
    });
    return counts;
}

// Rebuilds the whole list in memory and numbers it anew from the top. Take A, B, C, D, E with
// orders 5 to 1 and move D below A: A, B, C, E are kept, D goes in at index 1, and A, D, B, C, E
// get 5 to 1. Only D, B and C have a new number and are written.
bool QNHelperStore::updateOrderOfQuipnotesToQuipnote(const QList<QuipnoteModelPtr> &notes,
                                                     const QuipnoteModelPtr &target)
{
    auto all = m_db->selectModels<QuipnoteModel>({}, OrderBy, -1);
    if (!all)
        return false;
    // The notes are known by their identity, or by their row when they
    // have none yet.
    QStringList moving;
    // Null notes and notes that are not stored are skipped; the others still move.
    for (const QuipnoteModelPtr &note : notes)
        if (const QuipnoteModelPtr stored = note ? storedNote(*note) : QuipnoteModelPtr())
            moving << stored->local_uuid();
    const QuipnoteModelPtr storedTarget = target ? storedNote(*target) : QuipnoteModelPtr();
    QList<QuipnoteModelPtr> kept;
    QList<QuipnoteModelPtr> moved;
    for (const QuipnoteModelPtr &note : *all)
        (moving.contains(note->local_uuid()) ? moved : kept).append(note);
    // The moved notes keep the order the caller gave them.
    std::sort(moved.begin(), moved.end(), [&](const QuipnoteModelPtr &a, const QuipnoteModelPtr &b) {
        return moving.indexOf(a->local_uuid()) < moving.indexOf(b->local_uuid());
    });
    // Index 0 is the top of the list. It stays 0 when there is no target or the target is not
    // among the kept notes.
    qsizetype at = 0;
    if (storedTarget) {
        for (qsizetype i = 0; i < kept.size(); ++i) {
            if (kept.at(i)->local_uuid() == storedTarget->local_uuid()) {
                at = i + 1;
                break;
            }
        }
    }
    for (qsizetype i = 0; i < moved.size(); ++i)
        kept.insert(at + i, moved.at(i));
    ZVDBModelConvertor::ModelList changed;
    const qint64 count = kept.size();
    for (qint64 i = 0; i < count; ++i) {
        const QuipnoteModelPtr &note = kept.at(i);
        // Notes that already have the right number are left out, so they are neither written nor
        // marked as changed.
        if (note->global_order() == count - i)
            continue;
        note->setGlobal_order(count - i);
        // The bit is added to the mask, so marks of earlier changes stay.
        note->setModifiedMask(note->modifiedMask() | QuipnoteModel::OrderChanged);
        changed.append(note);
    }
    // Only the two named columns are written. When nothing changed place there is nothing to
    // write, and that counts as success.
    return changed.isEmpty() || m_db->zvdb_batchUpdateModelsWithKeys(
                                    changed, {QStringLiteral("global_order"), QStringLiteral("modifiedMask")});
}

bool QNHelperStore::isInsideSharedFolder(const QString &path) const
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path) || m_sharedFolder.isEmpty())
        return false;
    // Resolve the part that exists, so neither ".." nor a link leads out.
    QString existing = QDir::cleanPath(path);
    QString rest;
    // Climbs until a part of the path exists, collecting the names passed in rest; the root ends
    // the climb. This is needed because canonicalFilePath gives an empty string for a path that
    // does not exist. If /share/a is a link to /other, /share/a/new.m4a splits into /share/a and
    // new.m4a, resolves to /other/new.m4a and is outside /share.
    while (!QFileInfo::exists(existing) && existing != QLatin1String("/")) {
        rest = QFileInfo(existing).fileName() + (rest.isEmpty() ? QString() : QLatin1Char('/') + rest);
        existing = QFileInfo(existing).path();
    }
    QString resolved = QFileInfo(existing).canonicalFilePath();
    if (!rest.isEmpty())
        resolved += QLatin1Char('/') + rest;
    // The folder is resolved too, as it may itself be reached through a link. When it does not
    // exist the result is empty, and no path counts as inside.
    const QString root = QFileInfo(m_sharedFolder).canonicalFilePath();
    if (root.isEmpty())
        return false;
    // The added slash keeps /share2/x from passing for /share, and the folder itself does not
    // count as inside. A path with a ".." part is refused even if it would end up inside.
    return resolved.startsWith(root + QLatin1Char('/')) && !path.split(QLatin1Char('/')).contains(QStringLiteral(".."));
}

void QNHelperStore::deleteFileInsideSharedFolder(const QString &path) const
{
    if (path.isEmpty())
        return;
    if (!isInsideSharedFolder(path)) {
        ZVLogger::warning(QStringLiteral("An attachment file outside the shared folder is left alone"));
        return;
    }
    QFile::remove(path);
}

std::pair<bool, qint64> QNHelperStore::insertQNAttach(const QNAttachModel &attach)
{
    // The path is checked before the lookup by identity, so a path outside is refused even for a
    // record that is already stored. An empty path passes: the record then has no file yet.
    if (!attach.local_path().isEmpty() && !isInsideSharedFolder(attach.local_path())) {
        ZVLogger::warning(QStringLiteral("An attachment outside the shared folder is refused"));
        return {false, 0};
    }
    return insertRecord(attach);
}

bool QNHelperStore::removeQNAttach(const QNAttachModel &attach)
{
    const QNAttachModelPtr stored = storedAttach(attach);
    if (!stored)
        return false;
    if (stored->sync_id() != 0) {
        QNSyncTombstoneModel tombstone;
        tombstone.sync_id = stored->sync_id();
        tombstone.kind = QStringLiteral("attach");
        m_db->zvdb_insertModel(&tombstone);
    }
    // The path comes from the stored row, not from the caller's record, so a caller cannot name
    // another file to delete.
    deleteFileInsideSharedFolder(stored->local_path());
    return m_db->zvdb_deleteModel(stored.get());
}

bool QNHelperStore::updateQNAttachLocalPath(const QNAttachModel &attach)
{
    if (!attach.local_path().isEmpty() && !isInsideSharedFolder(attach.local_path())) {
        ZVLogger::warning(QStringLiteral("An attachment path outside the shared folder is refused"));
        return false;
    }
    const QNAttachModelPtr stored = storedAttach(attach);
    if (!stored)
        return false;
    stored->setLocal_path(attach.local_path());
    // Writes this one column; other differences in the caller's record are not taken over.
    return m_db->zvdb_updateModelWithKeys(stored.get(), {QStringLiteral("local_path")});
}

QList<QNAttachModelPtr> QNHelperStore::selectQNAttachsForQuipnote(const QuipnoteModel &note)
{
    // A positive row id is used as it is, without a lookup, unlike in storedNote where the
    // local_uuid comes first.
    qint64 aid = note.autoincrement_id();
    if (aid <= 0) {
        const QuipnoteModelPtr stored = storedNote(note);
        if (!stored)
            return {};
        aid = stored->autoincrement_id();
    }
    return m_db
        ->selectModels<QNAttachModel>({QStringLiteral("quipnote_aid = ?"), {aid}},
                                      QStringLiteral("autoincrement_id ASC"))
        .value_or(QList<QNAttachModelPtr>());
}

// Also stores attachments, once insertQNAttach has checked their path. The copy's row id is reset
// to 0 before the insert, and the id answered is read from the copy afterwards.
std::pair<bool, qint64> QNHelperStore::insertRecord(const ZVBaseModel &record)
{
    if (!record.local_uuid().isEmpty()) {
        if (const auto stored = m_db->zvdb_selectFromTableWithLocalUUID(record.metaObject(), record.local_uuid()))
            return {true, stored->autoincrement_id()};
    }
    const auto row = copyRecord(record);
    if (!row)
        return {false, 0};
    row->setAutoincrement_id(0);
    if (!m_db->zvdb_insertModel(row.get()))
        return {false, 0};
    return {true, row->autoincrement_id()};
}

// Writes the record as the caller gave it, without merging it into the stored row as
// updateQuipnote does.
bool QNHelperStore::updateRecord(const ZVBaseModel &record)
{
    const auto row = copyRecord(record);
    return row && m_db->zvdb_updateModel(row.get());
}

// Leaves no tombstone and deletes no file, so notes and attachments must go through their own
// remove methods.
bool QNHelperStore::removeRecord(const ZVBaseModel &record)
{
    const auto row = copyRecord(record);
    return row && m_db->zvdb_deleteModel(row.get());
}

// Answers the rows in ascending row id; a failed query gives an empty list, just like an empty
// table.
QList<std::shared_ptr<ZVBaseModel>> QNHelperStore::selectRecords(const QMetaObject *cls)
{
    return m_db->zvdb_selectFromTableWhereOrderbyPageIndex(cls, {}, QStringLiteral("autoincrement_id ASC"), -1)
        .value_or(ZVDBModelConvertor::ModelList());
}
