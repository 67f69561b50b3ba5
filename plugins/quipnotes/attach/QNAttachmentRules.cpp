/*
 * Decides which files may be attached to a note, copies them into the shared folder, and carries
 * downloads and deletions through to row, pane and store. Adding runs from planAddition() over
 * recordForFile() to copyAttachmentToQuipnoteSandbox(), and only copied files reach the row and
 * the pane. A download is written to disk in the client's callback, then moves to the main thread,
 * where the record is updated and DownloadFinishNotification is posted. Copies and downloads both
 * get their target from sharedFilePath() and check it with isInsideFolder() before writing.
 */
#include "attach/QNAttachmentRules.h"

#include "Categories/NSApplication+Zorvia.h"
#include "QNBundle.h"
#include "Utils/ZVDesktopApplications.h"
#include "Utils/ZVLogger.h"
#include "Views/ZVAlert.h"
#include "core/QNNoteStoreClient.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUuid>

QNAttachmentRow::~QNAttachmentRow() = default;
QNAttachmentPane::~QNAttachmentPane() = default;

namespace QNAttachmentRules {

namespace {

// Both arguments are localisation keys that are looked up here, so callers pass keys and not
// finished text.
void runAlert(const QString &messageKey, const QString &buttonKey = QString())
{
    ZVAlert alert;
    alert.setMessageText(QNLocalized(messageKey));
    alert.setInformativeText(QString());
    if (!buttonKey.isEmpty())
        alert.addButtonWithTitle(QNLocalized(buttonKey));
    alert.runModal();
}

} // namespace

// Takes the first entry that holds the suffix exactly as written: "song.mp3" gives 3, a suffix in
// no entry gives 0. recordForFile() stores the result as the record's type.
qint64 attachmentTypeWithPath(const QString &path)
{
    struct Entry
    {
        QStringList extensions;
        qint64 code;
    };
    static const QList<Entry> table = {
        {{QStringLiteral("mp3")}, 3},
        {{QStringLiteral("mp4")}, 21},
        {{QStringLiteral("pdf")}, 69},
        {{QStringLiteral("key")}, 66},
        {{QStringLiteral("pages"), QStringLiteral("page")}, 68},
        {{QStringLiteral("numbers")}, 67},
        {{QStringLiteral("doc"), QStringLiteral("docm"), QStringLiteral("docx"), QStringLiteral("dot"),
          QStringLiteral("dotm"), QStringLiteral("dotx")},
         60},
        {{QStringLiteral("ppt"), QStringLiteral("pot"), QStringLiteral("pptm"), QStringLiteral("potx"),
          QStringLiteral("pptx")},
         73},
        {{QStringLiteral("xls"), QStringLiteral("xlsm"), QStringLiteral("xlsx"), QStringLiteral("xlt"),
          QStringLiteral("xltx")},
         76},
        {{QStringLiteral("rtf")}, 70},
        {{QStringLiteral("txt")}, 80},
        {{QStringLiteral("md")}, 81},
        {{QStringLiteral("adoc")}, 82},
        {{QStringLiteral("jpg")}, 41},
        {{QStringLiteral("png")}, 43},
        {{QStringLiteral("gif")}, 44},
        {{QStringLiteral("webp")}, 46},
    };
    const QString extension = QFileInfo(path).suffix();
    for (const Entry &entry : table)
        if (entry.extensions.contains(extension))
            return entry.code;
    return 0;
}

// Leaves out null entries and voice recordings and keeps the order of the rest. The limits on
// count and size are measured on this list, so voice recordings use up neither.
QList<QNAttachModelPtr> commonAttachs(const QList<QNAttachModelPtr> &attachs)
{
    QList<QNAttachModelPtr> common;
    for (const QNAttachModelPtr &attach : attachs)
        if (attach && attach->type() != VoiceType)
            common.append(attach);
    return common;
}

qint64 commonAttachsSize(const QList<QNAttachModelPtr> &attachs)
{
    qint64 total = 0;
    for (const QNAttachModelPtr &attach : commonAttachs(attachs))
        total += attach->size();
    return total;
}

// The all-zero UUID counts as invalid too. The slash is tested separately because the text becomes
// a file name and must stay a single path component.
bool isUuid(const QString &text)
{
    return !text.isEmpty() && !QUuid::fromString(text).isNull() && !text.contains(QLatin1Char('/'));
}

// An empty extension passes, so a file called "README" can still be attached.
bool isPlainExtension(const QString &extension)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]*$"));
    return plain.match(extension).hasMatch();
}

// Builds "folder/UUID.ext"; with an empty extension the dot remains at the end. An empty result
// means that a part was refused, and callers must test for it before they write.
QString sharedFilePath(const QString &sharedFolder, const QString &localUuid, const QString &extension)
{
    if (sharedFolder.isEmpty() || !isUuid(localUuid) || !isPlainExtension(extension))
        return QString();
    return QStringLiteral("%1/%2.%3").arg(sharedFolder, localUuid, extension);
}

bool isInsideFolder(const QString &path, const QString &folder)
{
    // canonicalFilePath() resolves links and gives an empty string for a path that does not exist,
    // so a missing shared folder makes the answer false.
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty())
        return false;
    // The file may not exist yet: resolve the folder that would hold it.
    const QFileInfo info(path);
    const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (parent.isEmpty() || info.fileName() == QLatin1String("..") || info.fileName() == QLatin1String("."))
        return false;
    // A link at the target itself is refused, since its parent folder says nothing about where the
    // link leads.
    if (info.isSymLink())
        return false;
    // The added slash makes the match end at a folder name: with root "/data/share",
    // "/data/share/sub" is inside but "/data/shared" is not.
    return parent == root || parent.startsWith(root + QLatin1Char('/'));
}

// Reads only file information and changes nothing. The result is all or nothing for the limits: a
// refused plan has no accepted files.
AdditionPlan planAddition(qint64 commonCount, qint64 commonSize, const QStringList &paths)
{
    AdditionPlan plan;
    // Folders among the paths count here, although they are sorted out later. On this refusal no
    // path has been looked at, so plan.folders is empty too.
    if (commonCount + paths.size() > MaxCommonAttachCount) {
        plan.refusal = AdditionPlan::TooMany;
        return plan;
    }
    qint64 total = commonSize;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        if (info.isDir()) {
            plan.folders.append(path);
            continue;
        }
        total += info.size();
        plan.accepted.append(path);
        // A total exactly at the limit is still accepted. Folders found before the limit was
        // passed stay in the plan, so the caller can still report them.
        if (total > MaxCommonAttachSize) {
            plan.refusal = AdditionPlan::TooLarge;
            plan.accepted.clear();
            return plan;
        }
    }
    return plan;
}

QNAttachModelPtr recordForFile(const QString &path, const QuipnoteModelPtr &note)
{
    auto attach = std::make_shared<QNAttachModel>();
    const QFileInfo info(path);
    // A missing note or a negative id gives 0. Without the clamp, -1 would turn into
    // 18446744073709551615 as an unsigned number.
    attach->setQuipnote_aid(note ? quint64(std::max<qint64>(note->autoincrement_id(), 0)) : 0);
    attach->setName(info.fileName());
    attach->setType(attachmentTypeWithPath(path));
    attach->setSize(info.size());
    // Still the user's own file; copyAttachmentToQuipnoteSandbox() takes it as its source and then
    // replaces it with the path of the copy.
    attach->setLocal_path(path);
    attach->setLocal_uuid(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    return attach;
}

bool copyAttachmentToQuipnoteSandbox(const QNAttachModelPtr &attach, const QuipnoteModelPtr &note)
{
    return copyAttachmentToQuipnoteSandbox(attach, note, NSApplicationZorvia::applicationSharedFolder());
}

bool copyAttachmentToQuipnoteSandbox(const QNAttachModelPtr &attach, const QuipnoteModelPtr &note,
                                     const QString &sharedFolder)
{
    const QString source = attach->local_path();
    const QString destination = sharedFilePath(sharedFolder, attach->local_uuid(), QFileInfo(source).suffix());
    // The conditions run from left to right, so nothing is copied until the target has passed.
    // QFile::copy() does not overwrite: an existing target makes it fail.
    const bool copied = !destination.isEmpty() && isInsideFolder(destination, sharedFolder) &&
                        QFileInfo(source).isFile() && QFile::copy(source, destination);
    if (!copied) {
        ZVLogger::error(QStringLiteral("error: file copy to sandbox failed! from:  %1, to: %2")
                            .arg(source, QUrl::fromLocalFile(destination).toString()));
        return false;
    }
    // Changed only after the copy succeeded; a failure leaves the record pointing at the source.
    attach->setLocal_path(destination);
    attach->setQuipnote_aid(note ? quint64(std::max<qint64>(note->autoincrement_id(), 0)) : 0);
    return true;
}

QList<QNAttachModelPtr> addAttachments(const QStringList &paths, QNAttachmentRow &row, QNAttachmentPane &pane)
{
    return addAttachments(paths, row, pane, NSApplicationZorvia::applicationSharedFolder());
}

// Returns the attachments that were really added. A refused limit adds none, whereas a file that
// fails to copy is skipped and the others go on.
QList<QNAttachModelPtr> addAttachments(const QStringList &paths, QNAttachmentRow &row, QNAttachmentPane &pane,
                                       const QString &sharedFolder)
{
    const QList<QNAttachModelPtr> before = row.attachs();
    const QList<QNAttachModelPtr> common = commonAttachs(before);
    const AdditionPlan plan = planAddition(common.size(), commonAttachsSize(before), paths);
    if (plan.refusal == AdditionPlan::TooMany) {
        runAlert(QStringLiteral("MaxAddAttachCountAlert"));
        return {};
    }
    // One toast for each folder, shown before the size alert, because a plan refused for size may
    // hold folders as well.
    for (qsizetype i = 0; i < plan.folders.size(); ++i)
        pane.showToast(QStringLiteral("UnableToAttachFileType"));
    if (plan.refusal == AdditionPlan::TooLarge) {
        runAlert(QStringLiteral("MaxAttachSizeAlert"));
        return {};
    }
    QList<QNAttachModelPtr> added;
    const QuipnoteModelPtr note = row.quipnote();
    for (const QString &path : plan.accepted) {
        const QNAttachModelPtr attach = recordForFile(path, note);
        if (!copyAttachmentToQuipnoteSandbox(attach, note, sharedFolder))
            continue;
        row.addAttach(attach);
        // A note without a positive id is inserted first and its id is read again afterwards, so
        // that the attachment goes to insertAttach() with the note's current id. recordForFile()
        // could only give it 0.
        if (note && note->autoincrement_id() <= 0) {
            pane.insertQuipnote(note);
            pane.reloadLeftView();
            attach->setQuipnote_aid(quint64(std::max<qint64>(note->autoincrement_id(), 0)));
        }
        pane.insertAttach(attach);
        added.append(attach);
    }
    // A collapsed row that already had attachments is left alone; the first attachments or an
    // expanded row need the view rebuilt.
    if (before.isEmpty() || row.isExpanded())
        pane.refreshAttachmentView(row);
    return added;
}

// Returns the map that observers receive: "localID" and "status" in either case, "localPath" only
// on success. The extension comes from the attachment's name, the rest of the file name from its
// UUID.
QVariantMap writeDownloadedAttachment(const QNAttachModelPtr &attach, const QByteArray &bytes, bool failed,
                                      const QString &sharedFolder)
{
    QVariantMap info{{QStringLiteral("localID"), attach->local_uuid()}};
    const QString path = sharedFilePath(sharedFolder, attach->local_uuid(), QFileInfo(attach->name()).suffix());
    bool written = false;
    if (!failed && !bytes.isEmpty() && !path.isEmpty() && isInsideFolder(path, sharedFolder)) {
        // QSaveFile writes to a temporary file and renames it in commit(), so a write that breaks
        // off leaves no half file under the final name.
        QSaveFile out(path);
        // Made private before any byte is in it; the rename keeps the mode.
        written = out.open(QIODevice::WriteOnly) &&
                  out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
                  out.write(bytes) == bytes.size() && out.commit();
        if (!written)
            ZVLogger::error(
                QStringLiteral("attachment download could not be written: %1 (%2)").arg(path, out.errorString()));
    } else if (!failed && !bytes.isEmpty()) {
        // Reached only when there are bytes but the target was refused, so the log gives the UUID
        // and not a path.
        ZVLogger::error(QStringLiteral("attachment download refused, unsafe name: %1").arg(attach->local_uuid()));
    }
    if (!written) {
        info.insert(QStringLiteral("status"), QStringLiteral("FAIL"));
        return info;
    }
    info.insert(QStringLiteral("localPath"), path);
    info.insert(QStringLiteral("status"), QStringLiteral("SUCCESS"));
    return info;
}

void downloadAttachment(const QNAttachModelPtr &attach, QNNoteStoreClient *client)
{
    downloadAttachment(attach, client, NSApplicationZorvia::applicationSharedFolder());
}

void downloadAttachment(const QNAttachModelPtr &attach, QNNoteStoreClient *client, const QString &sharedFolder)
{
    if (!attach || !client)
        return;
    // The client may be destroyed before the answer comes, so it is held weakly and tested again
    // on the main thread. The record is held by its shared pointer and stays alive until then.
    QPointer<QNNoteStoreClient> store(client);
    client->downloadQNAttachmentWithCallBack(
        attach, [attach, store, sharedFolder](const QByteArray &bytes, const platform::Error &error) {
            // The file is written here, off the main thread; the record, the
            // store and the observers are dealt with on the main thread.
            const QVariantMap info = writeDownloadedAttachment(attach, bytes, !error.isNull(), sharedFolder);
            platform::Dispatch::main([attach, store, info] {
                if (info.value(QStringLiteral("status")) == QLatin1String("SUCCESS")) {
                    // The path is set even when the store has gone; only the saving is skipped.
                    attach->setLocal_path(info.value(QStringLiteral("localPath")).toString());
                    if (store)
                        store->updateQNAttachLocalPathWithReply(attach, {});
                } else {
                    runAlert(QStringLiteral("AttachmentDownload_Failed"), QStringLiteral("OK_1"));
                }
                // Sent after the record has its new path, and on failure too, since the tiles stop
                // their spinner when it arrives.
                postDownLoadActionNotification(info);
            });
        });
}

// Posts at once on the main thread and is queued to it from any other, because observers such as
// QNAttachmentImageCell touch widgets. The map is nested under "object", where downloadFinish()
// looks for it.
void postDownLoadActionNotification(const QVariantMap &info)
{
    const auto post = [info] {
        platform::NotificationCenter::defaultCenter().post(DownloadFinishNotification, nullptr,
                                                           {{QStringLiteral("object"), info}});
    };
    if (platform::Dispatch::isMainThread())
        post();
    else
        platform::Dispatch::main(post);
}

// Does nothing while the row is collapsed. The row and its view are updated before the pane is
// asked to remove each attachment.
void deleteAttachments(const QList<QNAttachModelPtr> &deleted, QNAttachmentRow &row, QNAttachmentPane &pane)
{
    if (!row.isExpanded())
        return;
    QList<QNAttachModelPtr> kept = row.attachs();
    // contains() compares pointers, so the list must hold the row's own records; another record
    // with the same UUID would not match.
    kept.removeIf([&](const QNAttachModelPtr &attach) { return deleted.contains(attach); });
    row.setAttachs(kept);
    pane.refreshAttachmentView(row);
    for (const QNAttachModelPtr &attach : deleted)
        pane.removeAttach(attach);
}

// Keeps the part after the last separator of either kind: "docs\a.txt" becomes "docs/a.txt" and
// then "a.txt". Names such as "docs/" or ".." leave nothing usable and give an empty string, which
// callers must handle.
QString safeSaveName(const QString &name)
{
    QString last = name;
    last.replace(QLatin1Char('\\'), QLatin1Char('/'));
    last = last.section(QLatin1Char('/'), -1);
    if (last.isEmpty() || last == QLatin1String(".") || last == QLatin1String(".."))
        return QString();
    return last;
}

// Missing paths and folders already fail isFile(), so only an existing file is tested for being
// runnable.
bool mayOpenWithDefaultApplication(const QString &path)
{
    return QFileInfo(path).isFile() && !ZVDesktopApplications::isRunnableFile(path);
}

} // namespace QNAttachmentRules
