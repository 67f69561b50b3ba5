#pragma once
// The handshake with phones found on the network, driven by the connection
// pages' requests (main thread, default notification centre):
//
// - "ZVConnectToWifiDeviceNotification" (user info "deviceUUID"): a phone this
//   computer trusts connects at once; another is asked to trust it:
//   "ZVDeviceAccessBlockedNotification" ("deviceUUID", "phoneName") is posted
//   and the phone's answer awaited (`zorvia-phone trust NAME accept|refuse|
//   cancel`): accept records the phone trusted and connects it; refuse posts
//   "ZVDeviceHandShake02FailedNotification" with error 2049; cancel posts
//   "ZVDeviceAccessBlockedCancelNotification"; no answer within the time
//   limit posts the failure with error 2051.
// - "ZVSendHandShakeCancelRequestToWifiDeviceNotification" ("deviceUUID"):
//   the computer withdraws its request; nothing more is posted for it.
// - "ZVWifiScanQRCode" ("address"): a phone that scanned the pairing code and
//   sent its address; the phone of that address is recorded trusted and
//   connects.
//
// Only an accepted handshake or a pairing records anything in the trust store
// (trusted, a fresh derived key when it had none, last connection now).

#include <QHash>
#include <QObject>
#include <QString>

class QFileSystemWatcher;
class QTimer;

class ZVWifiDeviceHandshake : public QObject
{
    Q_OBJECT
public:
    static inline const QString ConnectRequest = QStringLiteral("ZVConnectToWifiDeviceNotification");
    static inline const QString CancelRequest = QStringLiteral("ZVSendHandShakeCancelRequestToWifiDeviceNotification");
    static inline const QString ScanQRCode = QStringLiteral("ZVWifiScanQRCode");
    static inline const QString AccessBlocked = QStringLiteral("ZVDeviceAccessBlockedNotification");
    static inline const QString AccessBlockedCancel = QStringLiteral("ZVDeviceAccessBlockedCancelNotification");
    static inline const QString HandShake02Failed = QStringLiteral("ZVDeviceHandShake02FailedNotification");

    static constexpr qint64 ErrorRefused = 2049;
    static constexpr qint64 ErrorTimedOut = 2051;
    static inline const QString ErrorDomain = QStringLiteral("ZVWifiHandShakeErrorDomain");

    static ZVWifiDeviceHandshake &sharedInstance();

    // Starts observing the requests (again after stop()).
    void start();
    void stop();
    bool isStarted() const { return m_started; }

    // How long a phone's answer is awaited (60 s unless set).
    void setAnswerTimeout(int milliseconds) { m_answerTimeout = milliseconds; }
    int answerTimeout() const { return m_answerTimeout; }
    bool isWaitingForAnswer(const QString &deviceUUID) const { return m_pending.contains(deviceUUID); }

private:
    ZVWifiDeviceHandshake();
    struct Pending
    {
        QString folder;
        QString serialNumber;
        QString phoneName;
        QTimer *timer = nullptr;
    };
    void connectRequested(const QString &deviceUUID);
    void cancelRequested(const QString &deviceUUID);
    void qrCodeScanned(const QString &address);
    void folderChanged(const QString &folder);
    void finish(const QString &deviceUUID);
    void fail(const QString &deviceUUID, const Pending &pending, qint64 code);
    static void trustAndConnect(const QString &folder, const QString &serialNumber, const QString &name);

    bool m_started = false;
    int m_answerTimeout = 60000;
    QHash<QString, Pending> m_pending;
    QFileSystemWatcher *m_watcher = nullptr;
};
