/*
 * Tells whether a sync step changes the computer's library, and renders a step as log text through
 * two static lookups that accept any number. Nothing here changes the step.
 */
#include "sync/ZVSyncStep.h"

#include "sync/ZVSyncMacDevice.h"

ZVSyncStep::ZVSyncStep(QObject *parent) : ZVBaseModel(parent) {}
ZVSyncStep::~ZVSyncStep() = default;

// Compares UUID strings, and the step group picks the computer or phone path by the answer, so the
// effected UUID must be set before the step runs.
bool ZVSyncStep::isEffectLocalDevice() const
{
    return m_effectedDeviceUUID == ZVSyncMacDevice::sharedInstance()->deviceUUID();
}

QString ZVSyncStep::debugWordForType(qint64 type)
{
    switch (type) {
    case ZVSyncStepTypeAdd:
        return QStringLiteral("Add");
    case ZVSyncStepTypeDel:
        return QStringLiteral("Del");
    case ZVSyncStepTypeUpdateMetaData:
        return QStringLiteral("UpdateMetaData");
    default:
        // Replace has no word of its own in the logs.
        return QStringLiteral("Undefined");
    }
}

QString ZVSyncStep::debugWordForStatus(qint64 status)
{
    switch (status) {
    case ZVSyncStepStatusReady:
        return QStringLiteral("Ready");
    case ZVSyncStepStatusExecuting:
        return QStringLiteral("Executing");
    case ZVSyncStepStatusSuccess:
        return QStringLiteral("Success");
    case ZVSyncStepStatusFailure:
        return QStringLiteral("Failure");
    default:
        return QStringLiteral("Undefined");
    }
}

QString ZVSyncStep::description() const
{
    const QString indent(20, QLatin1Char(' '));
    // File steps carry no metadata, so the pointer is tested before use.
    const QString metaData = m_metaData ? m_metaData->description() : QStringLiteral("(null)");
    // The two-argument arg() fills both places in one pass, so a "%1" inside the metadata text
    // stays as it is.
    return QStringLiteral("%1ZVSyncStep====begin=\n").arg(indent) +
           QStringLiteral("%1     type=%2\n").arg(indent, debugWordForType(m_type)) +
           QStringLiteral("%1     metaData=%2\n").arg(indent, metaData) +
           QStringLiteral("%1     status=%2\n").arg(indent, debugWordForStatus(m_status)) +
           QStringLiteral("%1ZVSyncStep====end===\n").arg(indent);
}
