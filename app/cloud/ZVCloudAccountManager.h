#pragma once
// The process-wide cloud account manager as the shell uses it at launch:
// whether the user is logged in, and the compatibility step that moves a token
// left by earlier versions into the shared settings.

#include <QObject>

// Posted to ask for a logout; the manager observes it.
inline const QString ZVCloudLogout = QStringLiteral("ZVCloudLogout");

class ZVCloudAccountManager : public QObject
{
    Q_OBJECT
public:
    static ZVCloudAccountManager *shareInstance();

    // Logged in: the app-group setting "ZVCloudUserID" is a non-empty text.
    static bool hasLogin();

    void excuteCompatibilityLogic();

private:
    ZVCloudAccountManager();
};
