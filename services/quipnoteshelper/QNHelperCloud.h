#pragma once
// The note helper's cloud: a folder per account under a root folder that
// every computer of the account reaches (TANDEMO_QUIPNOTES_CLOUD_DIR, else
// "QuipnotesCloud" in the user's data folder). The account's folder is named
// by the MD5 of its user id, so no user id can lead out of the root. It holds
// "notes/<sync_id>" and "attachments/<sync_id>" (CBOR: the record, a deleted
// flag) and the attachment files "files/<sync_id>".
//
// A sync uploads local changes (new notes, masked changes, deletions),
// merges newer cloud copies through `mergWithCloudQNModel` (a note changed on
// both sides keeps its local changes and gets `conflict_syncid`), takes in
// notes and attachments new in the cloud and drops what the cloud deleted.
// Each change made here is reported for the clients. Runs on the helper's
// database thread.

#include "platform/Error.h"
#include "quipnoteshelper/QNHelperStore.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QNHelperCloud
{
public:
    // One record changed by the cloud: 1 inserted, 2 updated, 3 deleted.
    struct Change
    {
        std::shared_ptr<QObject> record;
        int action = 0;
    };
    struct Outcome
    {
        QList<Change> changes;
        bool orderChanged = false;
        qint64 syncedCount = 0;
        qint64 errorCode = 0;
    };

    static constexpr qint64 FolderError = 1;

    QNHelperCloud(QNHelperStore &store, QString cloudRoot);
    static QString defaultCloudRoot();

    Outcome syncAccount(const QString &userId);
    // The attachment's bytes, read from the cloud in steps with progress
    // after each; nothing (with the error) when the file is missing or its
    // place lies outside the account's folder.
    std::optional<QByteArray> downloadAttachment(const QString &userId, const QNAttachModel &attach,
                                                 const std::function<void(double)> &progress, platform::Error *error);

private:
    QString accountFolder(const QString &userId) const;
    void pushTombstones(const QString &folder);
    void syncNotes(const QString &folder, Outcome &outcome);
    void syncAttachments(const QString &folder, Outcome &outcome);

    QNHelperStore &m_store;
    QString m_root;
};
