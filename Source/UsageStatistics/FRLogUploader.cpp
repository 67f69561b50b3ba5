/*
 * Carries the usage log's outgoing traffic. Gzip archives come from a list read once from the logs
 * folder, go out as one PUT each, and leave both disk and list on a 2xx answer; after any other
 * answer they stay pending. Event lists go out as a JSON POST, and the answer decides which of the
 * sent records the event store is told to retain. m_gzLock guards the pending list and the set of
 * running uploads; it is not recursive, so it must be released before calling a method that takes
 * it.
 */
#include "UsageStatistics/FRLogUploader.h"

#include "Categories/NSData+Gzip.h"
#include "UsageStatistics/FRLog.h"
#include "UsageStatistics/FRLogEvents.h"
#include "Utils/ZVLogger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QNetworkAccessManager>

#include <memory>

using namespace FRLogSupport;

FRLogUploader::FRLogUploader(FRLog &log) : m_log(log), m_network(new QNetworkAccessManager(&log)) {}

void FRLogUploader::addPendingArchive(const QString &path)
{
    const QMutexLocker locker(&m_gzLock);
    if (!m_gzfiles)
        m_gzfiles = QStringList();
    if (!m_gzfiles->contains(path))
        m_gzfiles->append(path);
}

void FRLogUploader::removePendingArchive(const QString &path)
{
    const QMutexLocker locker(&m_gzLock);
    if (m_gzfiles)
        m_gzfiles->removeAll(path);
}

bool FRLogUploader::isUploading(const QString &path) const
{
    const QMutexLocker locker(&m_gzLock);
    return m_uploading.contains(path);
}

QStringList FRLogUploader::pendingArchives()
{
    const QMutexLocker locker(&m_gzLock);
    // A list that is set but empty counts as read. Only an unset one leads to the folder scan, so
    // files that appear later have to come in through addPendingArchive.
    if (m_gzfiles)
        return *m_gzfiles;
    QStringList files;
    if (!m_log.logpath().isEmpty()) {
        const QDateTime current = now();
        const QFileInfoList entries = QDir(m_log.logpath()).entryInfoList({QStringLiteral("*.gz")}, QDir::Files);
        for (const QFileInfo &entry : entries) {
            // Age counts from the file's last change. Exactly 604800 seconds still qualifies here,
            // while purgeOldArchives deletes from 604801 on, so the two tests never overlap.
            if (entry.lastModified().secsTo(current) <= ArchiveLifetimeSeconds)
                files.append(entry.absoluteFilePath());
        }
    }
    m_gzfiles = files;
    return files;
}

void FRLogUploader::uploadArchives(std::function<void(bool uploaded)> passed)
{
    if (m_log.uploaURL().isEmpty()) {
        if (passed)
            passed(false);
        return;
    }
    QStringList toSend;
    for (const QString &path : pendingArchives()) {
        const QMutexLocker locker(&m_gzLock);
        // An archive already on its way is not sent twice.
        if (!m_uploading.contains(path))
            toSend.append(path);
    }
    // Also reached when everything pending is already on its way, so true here does not say that
    // those uploads have arrived.
    if (toSend.isEmpty()) {
        if (passed)
            passed(true);
        return;
    }
    auto remaining = std::make_shared<qsizetype>(toSend.size());
    // Falls only for an archive that was delivered or could not be opened. With three archives and
    // one answered 503 it stops at 1, and FRLastLogSubmitOn keeps its old date.
    const auto countDown = [this, remaining] {
        const QMutexLocker locker(&m_gzLock);
        if (--*remaining == 0)
            defaults().setObjectForKey(now(), FRLastLogSubmitOn);
    };
    // The pass's own outcome: every archive answered, and whether all arrived.
    struct Outcome
    {
        qsizetype unanswered = 0;
        bool failed = false;
    };
    // Starts at the full count because a file that does not open is answered inside the loop
    // below: with two archives and the first one gone, 1 is left and passed still waits for the
    // second. If none opens, passed runs before this method returns.
    auto outcome = std::make_shared<Outcome>(Outcome{toSend.size(), false});
    const auto answeredOne = [outcome, passed](bool uploaded) {
        outcome->failed = outcome->failed || !uploaded;
        if (--outcome->unanswered == 0 && passed)
            passed(!outcome->failed);
    };
    // The file name is appended as it stands, so the upload URL must bring its own separator: a
    // base ending in "logs/" and the name "a.gz" give "logs/a.gz".
    const QString base = m_log.uploaURL().toString(QUrl::FullyEncoded);
    for (const QString &path : toSend) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            // Deleted outside the log: nothing left to send.
            removePendingArchive(path);
            countDown();
            answeredOne(true);
            continue;
        }
        const QByteArray body = file.readAll();
        const QUrl url(base + QFileInfo(path).fileName(), QUrl::StrictMode);
        {
            const QMutexLocker locker(&m_gzLock);
            m_uploading.insert(path);
        }
        const auto answered = [this, path, countDown, answeredOne](const ZVSafeHTTPFetch::Result &reply) {
            {
                // The block ends the lock early, since removePendingArchive and countDown take the
                // same mutex and would block forever. The mark is cleared on failure too, or the
                // archive could never be sent again.
                const QMutexLocker locker(&m_gzLock);
                m_uploading.remove(path);
            }
            const std::optional<int> status = reply.status;
            const bool uploaded = status && *status >= 200 && *status < 300;
            if (uploaded) {
                QFile::remove(path);
                removePendingArchive(path);
                countDown();
            } else if (status) {
                // Refused: the file and its list entry stay, so a later pass can pick the archive
                // up again.
                ZVLogger::error(QStringLiteral("upload of %1 answered %2").arg(path).arg(*status));
            } else {
                ZVLogger::error(
                    QStringLiteral("upload of %1 failed: %2").arg(path, reply.error.localizedDescription()));
            }
            Q_EMIT m_log.archiveUploadAnswered(path, uploaded);
            answeredOne(uploaded);
        };
        ZVSafeHTTPFetch::start(m_network, statisticsRequest(url, "PUT", body), {&m_log, answered});
    }
}

void FRLogUploader::purgeOldArchives()
{
    if (m_log.logpath().isEmpty())
        return;
    const QDateTime current = now();
    QStringList purged;
    const QFileInfoList entries = QDir(m_log.logpath()).entryInfoList({QStringLiteral("*.gz")}, QDir::Files);
    for (const QFileInfo &entry : entries) {
        if (entry.lastModified().secsTo(current) > ArchiveLifetimeSeconds)
            purged.append(entry.absoluteFilePath());
    }
    for (const QString &path : purged) {
        removePendingArchive(path);
        QFile::remove(path);
    }
    if (!purged.isEmpty())
        ZVLogger::debug(purged.join(QStringLiteral(", ")));
}

void FRLogUploader::postList(FRLogSupport::ListKind kind, const QString &listPath, const QVariantList &records,
                             std::function<void()> success)
{
    const std::optional<QByteArray> json = compactJson(records);
    if (!json) {
        ZVLogger::error(QStringLiteral("cannot write the event list %1 as JSON").arg(listPath));
        return;
    }
    ZVSafeHTTPFetch::Request request =
        statisticsRequest(QUrl(FRLog::infoValue(FRApptrackerURL).toString()), "POST", *json);
    request.headers.emplaceBack("Content-Type", "application/json; charset=utf-8");
    // Content-Encoding is set only together with the compressed body; when gzip gives no result,
    // the plain JSON goes out without that header.
    if (const std::optional<QByteArray> compressed = NSDataGzip::gzipDeflate(request.body);
        compressed && !request.body.isEmpty()) {
        request.body = *compressed;
        request.headers.emplaceBack("Content-Encoding", "gzip");
    }
    ZVSafeHTTPFetch::start(m_network, request,
                           {&m_log, [this, kind, listPath, records, success](const ZVSafeHTTPFetch::Result &reply) {
                                handleListAnswer(kind, reply, listPath, records, success);
                            }});
}

void FRLogUploader::handleListAnswer(FRLogSupport::ListKind kind, const ZVSafeHTTPFetch::Result &reply,
                                     const QString &listPath, const QVariantList &sent,
                                     const std::function<void()> &success)
{
    const QString name =
        kind == FRLogSupport::ListKind::Events ? QStringLiteral("sendAppEvents") : QStringLiteral("sendAppInfo");
    const std::optional<int> status = reply.status;
    // No status means that no answer came: the list and the submit date stay as they are, and
    // listeners get 0 in place of a status.
    if (!status) {
        ZVLogger::error(QStringLiteral("%1 NSURLSession dataTaskWithRequest error:%2")
                            .arg(name, reply.error.localizedDescription()));
        Q_EMIT m_log.eventUploadAnswered(listPath, 0);
        return;
    }
    ZVLogger::debug(QStringLiteral("%1 httpResponse.statusCode=%2").arg(name).arg(*status));
    const bool events = kind == FRLogSupport::ListKind::Events;
    if (*status == 200) {
        // The date moves on a 200 even when the body turns out empty or is not JSON. Only the
        // Events list keeps such a date.
        if (events)
            defaults().setObjectForKey(now(), FRLastEventSubmitOn);
        const QByteArray &body = reply.body;
        if (body.isEmpty()) {
            ZVLogger::error(QStringLiteral("sendAppInfo response data nil!?"));
        } else {
            QJsonParseError error{};
            const QJsonDocument answer = QJsonDocument::fromJson(body, &error);
            ZVLogger::debug(QStringLiteral("%1: %2").arg(
                name, error.error == QJsonParseError::NoError ? QString::fromUtf8(answer.toJson(QJsonDocument::Compact))
                                                              : QStringLiteral("(null)")));
            if (answer.isObject()) {
                const QJsonObject object = answer.object();
                // Going through QVariant accepts the code as a number or as text, 0 or "0". A
                // missing code also reads as 0 and takes the success path.
                const qint64 code = object.value(QStringLiteral("code")).toVariant().toLongLong();
                if (code == 0) {
                    if (success)
                        success();
                    // Answer items refer to records by timestamp. With 10, 11 and 12 sent and an
                    // item of timestamp 11 and code 500 in the answer, only record 11 is retained;
                    // an item whose timestamp was not sent is ignored.
                    QMap<qint64, QVariant> byTimestamp;
                    for (const QVariant &record : sent)
                        byTimestamp.insert(record.toMap().value(QStringLiteral("timestamp")).toLongLong(), record);
                    QVariantList retained;
                    for (const QJsonValue &item : object.value(QStringLiteral("data")).toArray()) {
                        const QJsonObject itemObject = item.toObject();
                        const qint64 timestamp = itemObject.value(QStringLiteral("timestamp")).toVariant().toLongLong();
                        if (itemObject.value(QStringLiteral("code")).toVariant().toLongLong() == RetryRecordCode &&
                            byTimestamp.contains(timestamp))
                            retained.append(byTimestamp.value(timestamp));
                    }
                    m_log.m_events->replaceSentRecords(kind, listPath, sent, retained);
                } else if (code >= 400 && code <= 499) {
                    // The batch as a whole was refused, so none of it is retained. With other
                    // nonzero codes, such as 500, the list is left as it was.
                    m_log.m_events->replaceSentRecords(kind, listPath, sent, {});
                }
            }
        }
    } else if (*status >= 400 && *status <= 499) {
        // A 4xx status drops the batch just as a 4xx code inside a 200 does, and moves the date as
        // well; a 5xx changes neither.
        if (events)
            defaults().setObjectForKey(now(), FRLastEventSubmitOn);
        m_log.m_events->replaceSentRecords(kind, listPath, sent, {});
    }
    Q_EMIT m_log.eventUploadAnswered(listPath, *status);
}
