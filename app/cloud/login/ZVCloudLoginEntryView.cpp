/*
 * Shows the login state in one line and opens a login sheet from a button. refreshStatus reads the
 * account manager afresh at construction and after each login, log-out or user-info notification,
 * so the page keeps no copy of the account apart from the label's text. The page owns the current
 * login controller and replaces it on each request.
 */
#include "cloud/login/ZVCloudLoginEntryView.h"

#include "cloud/ZVCloudAccountManager.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "preferences/ZVPreferenceController.h"

#include <QVBoxLayout>

ZVCloudLoginEntryView::ZVCloudLoginEntryView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ZVCloudLoginEntryView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 40, 40, 40);
    m_statusLabel = new QLabel(this);
    m_statusLabel->setAlignment(Qt::AlignCenter);
    m_loginButton = new QPushButton(platform::L(QStringLiteral("Preference.Cloud.LoginEntry")), this);
    layout->addStretch();
    layout->addWidget(m_statusLabel);
    layout->addWidget(m_loginButton, 0, Qt::AlignHCenter);
    layout->addStretch();
    resize(560, 240);
    connect(m_loginButton, &QPushButton::clicked, this, &ZVCloudLoginEntryView::showLogin);
    platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
    for (const QString &name : {ZVLoginSuccess, ZVLogoutSuccess, ZVFetchUserInfoSuccess})
        center.addObserver(this, name, nullptr, [this](const platform::Notification &) { refreshStatus(); });
    refreshStatus();
}

ZVCloudLoginEntryView::~ZVCloudLoginEntryView()
{
    // The observers capture this page, so they must be gone before it is.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    delete m_loginController;
}

void ZVCloudLoginEntryView::installInPreferences()
{
    // Each call of the factory makes a new page without a parent; the caller has to take it over.
    ZVPreferenceController::setCloudPageFactory([]() -> QWidget * { return new ZVCloudLoginEntryView; });
}

void ZVCloudLoginEntryView::refreshStatus()
{
    if (!ZVCloudAccountManager::hasLogin()) {
        m_statusLabel->setText(platform::L(QStringLiteral("Preference.Cloud.NotLoggedIn")));
        return;
    }
    // The user id is the fallback: id 42 with nickname Ann shows Ann, while a missing account
    // model or an empty nickname leaves 42.
    QString name = ZVCloudAccountManager::currentUserID();
    if (const ZVAccountModelPtr account = ZVCloudAccountManager::shareInstance()->currentAccountModel()) {
        if (!account->nickName().isEmpty())
            name = account->nickName();
    }
    m_statusLabel->setText(platform::L(QStringLiteral("Preference.Cloud.LoggedInAs")).arg(name));
}

void ZVCloudLoginEntryView::showLogin()
{
    // A fresh sheet for every request; the previous one, if any, is done.
    delete m_loginController;
    m_loginController = new ZVPreferenceCloudLoginViewController;
    m_loginController->view()->resize(420, 540);
    m_loginController->makeFirstResponder();
    m_loginController->beginSheetCompletionHandler(window());
}
