#pragma once
// The vocabulary the photo sync engine shares with its own parts and with the
// pages that follow a sync: the one error domain, the error codes (kept as
// decimal texts, which are also the keys of the message table), and the names
// of the engine's notifications and user-info keys (each equal to its own
// name). Errors are built by ZVSynchManager::syncErrorWithCode.

#include <QString>

inline const QString ZVSyncErrorDomain = QStringLiteral("ZVPhotoSyncErrorDomain");

inline const QString ZVSyncErrorCodeUnknown = QStringLiteral("-1000");
inline const QString ZVSyncErrorCodeTrackFolderMissing = QStringLiteral("-1010");
inline const QString ZVSyncErrorCodePhoneInformation = QStringLiteral("-1020");
inline const QString ZVSyncErrorCodeRealTimeOpen = QStringLiteral("-1030");
inline const QString ZVSyncErrorCodeRealTimeClose = QStringLiteral("-1040");
inline const QString ZVSyncErrorCodeStopped = QStringLiteral("-1060");
inline const QString ZVSyncErrorCodeAlreadyUnderway = QStringLiteral("-1080");
inline const QString ZVSyncErrorCodeAutoSyncOpened = QStringLiteral("-1090");
// Disk space short on device 1 (the computer), device 2 (the phone), both.
inline const QString ZVSyncErrorCodeDevice1DiskSpace = QStringLiteral("-1100");
inline const QString ZVSyncErrorCodeDevice2DiskSpace = QStringLiteral("-1200");
inline const QString ZVSyncErrorCodeBothDiskSpace = QStringLiteral("-1210");
inline const QString ZVSyncErrorCodeUpdateRecord = QStringLiteral("-1110");
inline const QString ZVSyncErrorCodeLocalFiles = QStringLiteral("-1120");
inline const QString ZVSyncErrorCodeRemoteFiles = QStringLiteral("-1130");
inline const QString ZVSyncErrorCodeCheckDiskSpace = QStringLiteral("-1140");
inline const QString ZVSyncErrorCodeItemType = QStringLiteral("-1150");
inline const QString ZVSyncErrorCodeEndNotification = QStringLiteral("-1170");
inline const QString ZVSyncErrorCodeFirstSync = QStringLiteral("-1180");
inline const QString ZVSyncErrorCodeScopes = QStringLiteral("-1190");
// Photos of the run did not reach the other side (ZVSyncNotSyncedFiles.h).
inline const QString ZVSyncErrorCodeFilesNotSynced = QStringLiteral("-1220");
// No sync record could be read back: the run took both sides as they are and
// kept every photo of both (ZVSyncRecordError.h).
inline const QString ZVSyncErrorCodeRecordUnreadable = QStringLiteral("-1230");

// Notifications of a run (object and user info: see the poster).
inline const QString ZVSyncSyncStartNotification = QStringLiteral("ZVSyncSyncStartNotification");
inline const QString ZVSyncSyncInProcessNotification = QStringLiteral("ZVSyncSyncInProcessNotification");
inline const QString ZVSyncSyncCompleteNotification = QStringLiteral("ZVSyncSyncCompleteNotification");
inline const QString ZVSyncDeviceFileChangedNotification = QStringLiteral("ZVSyncDeviceFileChangedNotification");
inline const QString ZVSyncStartTypeChangedNotification = QStringLiteral("ZVSyncStartTypeChangedNotification");
inline const QString ZVSyncDidCheckFreeDiskCapacity = QStringLiteral("ZVSyncDidCheckFreeDiskCapacity");
inline const QString NeedDelayExecSyncAction = QStringLiteral("NeedDelayExecSyncAction");

// User-info keys. Items travel as ZVSyncItemPtr, errors as platform::Error,
// files as ZVSyncFileList, metadata as QList<ZVSyncFileMetaDataPtr>, devices
// as QObject pointers, numbers as numbers.
inline const QString ZVSyncSyncItemUserInfoKey = QStringLiteral("ZVSyncSyncItemUserInfoKey");
inline const QString ZVSyncSyncProcessRatioUserInfoKey = QStringLiteral("ZVSyncSyncProcessRatioUserInfoKey");
inline const QString ZVSyncPrePrecessErrorUserInfoKey = QStringLiteral("ZVSyncPrePrecessErrorUserInfoKey");
inline const QString ZVSyncSufPrecessErrorUserInfoKey = QStringLiteral("ZVSyncSufPrecessErrorUserInfoKey");
inline const QString ZVSyncDeviceFileChangedRelatedDeviceUserInfoKey =
    QStringLiteral("ZVSyncDeviceFileChangedRelatedDeviceUserInfoKey");
inline const QString ZVSyncDeviceFileChangedAddFilesUserInfoKey =
    QStringLiteral("ZVSyncDeviceFileChangedAddFilesUserInfoKey");
inline const QString ZVSyncDeviceFileChangedDelFilesUserInfoKey =
    QStringLiteral("ZVSyncDeviceFileChangedDelFilesUserInfoKey");
inline const QString ZVSyncDeviceFileChangedUpdateMetaDatasUserInfoKey =
    QStringLiteral("ZVSyncDeviceFileChangedUpdateMetaDatasUserInfoKey");
inline const QString ZVSyncStartTypeChangedItemUserInfoKey = QStringLiteral("ZVSyncStartTypeChangedItemUserInfoKey");
inline const QString ZVSyncStartTypeChangedValueUserInfoKey = QStringLiteral("ZVSyncStartTypeChangedValueUserInfoKey");
// The combined error of a session: a QVariantMap from the error code in
// decimal text ("-1130") to the platform::Error of that code.
inline const QString ZVSyncTotalErrorsUserInfoKey = QStringLiteral("ZVSyncTotalErrorsUserInfoKey");

// Posted by the application (object: its delegate) when a phone open over
// Wi-Fi is switched to the USB cable while a sync runs.
inline const QString switchToUSBNotification = QStringLiteral("switchToUSBNotification");
// Posted when a Wi-Fi phone disconnects; object: the device.
inline const QString ZVDidWifiDeviceDisconnectedNotification =
    QStringLiteral("ZVDidWifiDeviceDisconnectedNotification");
