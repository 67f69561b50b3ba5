#pragma once
// The names under which the foundation keeps its settings in the standard
// defaults. Stored files depend on these texts, so they are spelled once,
// here, and each constant is named after its text.

#include <QString>

namespace ZVSettingsKeys {

// Usage statistics.
inline const QString FRLaunchDate = QStringLiteral("FRLaunchDate");
inline const QString FRCurrentLogFilePath = QStringLiteral("FRCurrentLogFilePath");
inline const QString FRLastLogSubmitOn = QStringLiteral("FRLastLogSubmitOn");
inline const QString FRLastEventSubmitOn = QStringLiteral("FRLastEventSubmitOn");
inline const QString FRDidAskUXProgram = QStringLiteral("FRDidAskUXProgram");
inline const QString FRAutomaticallySendUsageDataToOrvello = QStringLiteral("FRAutomaticallySendUsageDataToOrvello");
inline const QString FRUserIdSalt = QStringLiteral("FRUserIdSalt");

} // namespace ZVSettingsKeys
