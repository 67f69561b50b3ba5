#pragma once
// What may be attached to a note and how attachment files are kept: the
// checks of an added batch (fewer than 15 common attachments, at most 30 MiB
// of them), the type code of a file by its extension, the copy into the app
// group's shared folder under "<local_uuid>.<ext>", the record made for an
// added file, the write of a downloaded file and the "ZVDOWNLOAD_FINISH"
// announcement, and the delete rule. The note pane drives these through the
// two small interfaces below, so the rules know neither its cells nor its
// row view-model.
//
// Attachment files live only inside the shared folder: a `local_uuid` names
// a file only when it is a UUID and an extension only when it is plain
// letters and digits, and a path that would land outside the folder is
// refused. Main thread, except where a member says otherwise.

#include "core/QNAttachModel.h"
#include "core/QuipnoteModel.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class QNNoteStoreClient;

// The note row files are added to (the pane's row view-model).
class QNAttachmentRow
{
public:
    virtual ~QNAttachmentRow();
    virtual QuipnoteModelPtr quipnote() const = 0;
    // Every attachment of the note, the voice recording included.
    virtual QList<QNAttachModelPtr> attachs() const = 0;
    virtual void setAttachs(const QList<QNAttachModelPtr> &attachs) = 0;
    virtual void addAttach(const QNAttachModelPtr &attach) = 0;
    virtual bool isExpanded() const = 0;
};

// What the rules ask of the note pane and the note store.
class QNAttachmentPane
{
public:
    virtual ~QNAttachmentPane();
    virtual void insertQuipnote(const QuipnoteModelPtr &note) = 0;
    virtual void reloadLeftView() = 0;
    virtual void insertAttach(const QNAttachModelPtr &attach) = 0;
    virtual void removeAttach(const QNAttachModelPtr &attach) = 0;
    // The toast over the pane (key "UnableToAttachFileType" for a folder).
    virtual void showToast(const QString &key) = 0;
    virtual void refreshAttachmentView(QNAttachmentRow &row) = 0;
};

namespace QNAttachmentRules {

// Fewer than 15 common attachments per note, and at most this many bytes of them.
constexpr qint64 MaxCommonAttachCount = 14;
constexpr qint64 MaxCommonAttachSize = 31457280;
// Type of the voice recording; every other type is a common attachment.
constexpr qint64 VoiceType = 1;
inline const QString DownloadFinishNotification = QStringLiteral("ZVDOWNLOAD_FINISH");

// The type code of a file by its extension, compared exactly ("JPG" is 0).
qint64 attachmentTypeWithPath(const QString &path);

QList<QNAttachModelPtr> commonAttachs(const QList<QNAttachModelPtr> &attachs);
qint64 commonAttachsSize(const QList<QNAttachModelPtr> &attachs);

// A UUID in any of its text forms ("{…}" or bare, either case).
bool isUuid(const QString &text);
// Empty, or ASCII letters and digits only.
bool isPlainExtension(const QString &extension);
// "<folder>/<uuid>.<extension>", or empty when the uuid or extension is not
// safe to name a file with. A source without extension gives a name ending
// in a dot, as the stored names of such files always did.
QString sharedFilePath(const QString &sharedFolder, const QString &localUuid, const QString &extension);
// Whether the path lies inside the folder once both are resolved (links too).
bool isInsideFolder(const QString &path, const QString &folder);

// The outcome of checking a batch before anything is copied.
struct AdditionPlan
{
    enum Refusal { None, TooMany, TooLarge };
    Refusal refusal = None;
    QStringList accepted;
    // Folders met before the scan stopped, in order (each gets a toast).
    QStringList folders;
};
// The count check, then the scan in order with its running total; the scan
// stops at the file that crosses the size limit.
AdditionPlan planAddition(qint64 commonCount, qint64 commonSize, const QStringList &paths);

// A new record for a file the user added to the note.
QNAttachModelPtr recordForFile(const QString &path, const QuipnoteModelPtr &note);

// Copies the record's `local_path` into the shared folder under its
// `local_uuid` (never over an existing file); on success `local_path` points
// at the copy and `quipnote_aid` at the note.
bool copyAttachmentToQuipnoteSandbox(const QNAttachModelPtr &attach, const QuipnoteModelPtr &note,
                                     const QString &sharedFolder);
bool copyAttachmentToQuipnoteSandbox(const QNAttachModelPtr &attach, const QuipnoteModelPtr &note);

// Adds the files to the row: alerts "MaxAddAttachCountAlert" or
// "MaxAttachSizeAlert" and adds nothing when over a limit; a folder is
// skipped with a toast; a file that cannot be copied is skipped. The first
// copied file stores a note that was never stored. Answers the records added.
QList<QNAttachModelPtr> addAttachments(const QStringList &paths, QNAttachmentRow &row, QNAttachmentPane &pane);
QList<QNAttachModelPtr> addAttachments(const QStringList &paths, QNAttachmentRow &row, QNAttachmentPane &pane,
                                       const QString &sharedFolder);

// Writes downloaded bytes for the record (0600, atomically, only inside the
// shared folder) and answers the notification's dictionary: "localID",
// "status" and, on success, "localPath". No bytes, an error or a failed
// write answer "FAIL" and leave the record as it was. Any thread.
QVariantMap writeDownloadedAttachment(const QNAttachModelPtr &attach, const QByteArray &bytes, bool failed,
                                      const QString &sharedFolder);

// Asks the store for the record's file; the outcome arrives as
// "ZVDOWNLOAD_FINISH" on the main thread (a failure also alerts
// "AttachmentDownload_Failed"). The store is told the new path only when
// the file was written.
void downloadAttachment(const QNAttachModelPtr &attach, QNNoteStoreClient *client);
void downloadAttachment(const QNAttachModelPtr &attach, QNNoteStoreClient *client, const QString &sharedFolder);

// Posts "ZVDOWNLOAD_FINISH" with the dictionary under "object" of the user
// info: at once on the main thread, queued to it (without waiting) from any
// other thread.
void postDownLoadActionNotification(const QVariantMap &info);

// Deleting from the strip: only an expanded row changes; its list loses the
// records, the strip is refreshed and each record leaves the store (which
// removes its file).
void deleteAttachments(const QList<QNAttachModelPtr> &deleted, QNAttachmentRow &row, QNAttachmentPane &pane);

// The file name a save into a chosen folder uses: the last component of
// `name`; empty for "", "." and "..".
QString safeSaveName(const QString &name);
// Whether the file may be handed to the desktop's opener: not a desktop
// entry, a script or a program (by permission, name or content).
bool mayOpenWithDefaultApplication(const QString &path);

} // namespace QNAttachmentRules
