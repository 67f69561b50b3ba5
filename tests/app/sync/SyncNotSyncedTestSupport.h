#pragma once
// The not-synced error of a run as the tests read it: how many such errors
// the run ended with, the photos they count, and each photo's reason by the
// harness's names ("DCIM/Camera/a.jpg").

#include "SyncHarness.h"

#include "sync/ZVSyncNotSyncedFiles.h"

namespace syncharness {

struct NotSynced
{
    int errors = 0;
    qint64 count = 0;
    QMap<QString, ZVSyncNotSyncedReason> reasons;
    QString description;
};

inline NotSynced notSyncedOf(const RunOutcome &run)
{
    NotSynced result;
    if (!run.session)
        return result;
    for (const platform::Error &error : run.session->preProcessErrors() + run.session->sufProcessErrors()) {
        if (!ZVSyncNotSynced::countOfError(error))
            continue;
        ++result.errors;
        result.count += ZVSyncNotSynced::countOfError(error);
        result.description += error.localizedDescription();
        for (const QVariant &entry : error.userInfo().value(ZVSyncNotSynced::FilesUserInfoKey).toList()) {
            const QVariantMap file = entry.toMap();
            result.reasons.insert(
                file.value(QStringLiteral("uniPath")).toString().mid(ZVSyncDevice::mockRootDirPath().size()),
                ZVSyncNotSyncedReason(file.value(QStringLiteral("reason")).toInt()));
        }
    }
    return result;
}

} // namespace syncharness
