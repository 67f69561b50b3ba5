#pragma once
// The alert callers raise for a service error code of a host kind. Only the
// maintenance code 901 of the account (2), sync cloud (3) or vault (4) host
// shows one; every call logs a DEBUG line naming the host and the code. The
// alert goes through the installed prompter and returns when it is dismissed.
// Main thread; class operations only.

#include <QString>
#include <optional>

class ZVNetworkErrorManager
{
public:
    static void showErrorAlertWithHostTypeErrorCode(quint64 hostType, qint64 errorCode);
    static void showAccountHostErrAlertWithCode(qint64 errorCode);
    static void showSyncHostErrAlertWithCode(qint64 errorCode);
    static void showVKHostErrAlertWithCode(qint64 errorCode);
    // Nothing for none; otherwise a warning alert with one "OK" button.
    static void showErrAlertWithInfo(const std::optional<QString> &info);
};
