#pragma once
// The usage log's traffic with the statistics services: the list of archives
// waiting for upload, their HTTP PUT below the upload URL, the purge of
// archives older than 7 days, and the gzip JSON POST of an event list.
// Answers arrive on the log's thread and are reported through the log's
// signals; an archive on its way is never sent twice, and an upload counts as
// done only on a 2xx answer.

#include "UsageStatistics/FRLogSupport.h"
#include "Utils/ZVSafeHTTPFetch.h"

#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <optional>

class FRLog;
class QNetworkAccessManager;

class FRLogUploader
{
public:
    explicit FRLogUploader(FRLog &log);

    // Pending archives: read from the logs folder on first use, then kept.
    QStringList pendingArchives();
    void addPendingArchive(const QString &path);
    void removePendingArchive(const QString &path);
    // True while the archive's upload waits for its answer; such an archive is
    // never written to.
    bool isUploading(const QString &path) const;

    // One upload pass over the pending archives. passed, when given, runs
    // once on the log's thread when every archive of the pass was answered:
    // true when each was taken (or none was left to send), false when any
    // was refused or did not arrive, or when there is nowhere to send them.
    void uploadArchives(std::function<void(bool uploaded)> passed = {});
    // Deletes archives older than 7 days.
    void purgeOldArchives();

    // Posts the records of an event list; the answer decides which records
    // leave the list.
    void postList(FRLogSupport::ListKind kind, const QString &listPath, const QVariantList &records,
                  std::function<void()> success);

private:
    void handleListAnswer(FRLogSupport::ListKind kind, const ZVSafeHTTPFetch::Result &reply, const QString &listPath,
                          const QVariantList &sent, const std::function<void()> &success);

    FRLog &m_log;
    std::optional<QStringList> m_gzfiles;
    QSet<QString> m_uploading;
    // Pending archives and uploads on their way; answers and the main thread
    // both change them.
    mutable QMutex m_gzLock;
    QNetworkAccessManager *m_network = nullptr;
};
