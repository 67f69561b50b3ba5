/*
 * Switches the cloud page of the preferences between an account view and a logged-out view,
 * depending on the user id in the shared defaults. Notifications drive it: a login or logout reads
 * the id again and swaps the content, while user-info and sync notifications update the account
 * view in place. A change of the sync switch is stored first and announced afterwards, and the
 * observer reads the stored value back. The login steps run as sheets on the page's window, each
 * ending the sheets attached there before it opens its own.
 */
#include "cloud/ZVPreferenceCloudController.h"

#include "Categories/NSUserDefaults+ShareOrvelloAppGroup.h"
#include "UsageStatistics/FRLog.h"
#include "Utils/ZVLogger.h"
#include "cloud/ZVCloudAccountManager.h"
#include "cloud/ZVCloudPaneSupport.h"
#include "platform/LocalZone.h"
#include "platform/Localization.h"
#include "platform/Prompter.h"
#include "preferences/ZVPreferenceController.h"

#include <QLocale>

namespace {

platform::UserDefaults &group()
{
    return NSUserDefaultsShareOrvelloAppGroup::shareOrvelloAppGroupUserDefaults();
}

// A sheet controller replaced by a new one goes once the current event is done.
template <typename Controller>
void replace(QPointer<Controller> &slot, Controller *controller)
{
    // The old controller may still be on the call stack, for instance when its own button led
    // here, so it cannot be deleted at once.
    if (slot)
        slot->deleteLater();
    slot = controller;
}

} // namespace

ZVPreferenceCloudController::ZVPreferenceCloudController()
{
    m_view = new QWidget;
    m_view->setObjectName(QStringLiteral("ZVPreferenceCloudView"));
    m_view->resize(kLoggedInSize);
    // The page widget owns its controller, so deleting the page deletes both. This is why
    // installInPreferences can hand out the view alone and keep no pointer to the controller.
    setParent(m_view);

    using Handler = void (ZVPreferenceCloudController::*)(const platform::Notification &);
    // Each name is paired with a member function, and one loop registers them all with this object
    // as the observer, which is what the destructor removes them by.
    const std::pair<QString, Handler> observers[] = {
        {ZVCloudShowLogin, &ZVPreferenceCloudController::login},
        {ZVCloudShowRegister, &ZVPreferenceCloudController::registerAcc},
        {ZVFetchUserInfoSuccess, &ZVPreferenceCloudController::fetchUserInfoSuccess},
        {ZVLoginSuccess, &ZVPreferenceCloudController::loginSuccess},
        {ZVLogoutSuccess, &ZVPreferenceCloudController::logoutSuccess},
        {ZVCloudCancelLogin, &ZVPreferenceCloudController::cancel},
        {ZVCloudSyncQuipnotesSwitchChanged, &ZVPreferenceCloudController::syncQuipnoteSwitchChanged},
        {ZVCloudSyncQuipnotesStateChanged, &ZVPreferenceCloudController::syncQuipnoteStateChanged},
    };
    platform::NotificationCenter &center = platform::NotificationCenter::defaultCenter();
    for (const auto &[name, handler] : observers)
        center.addObserver(this, name, nullptr, [this, handler](const platform::Notification &notification) {
            (this->*handler)(notification);
        });
    // The first content is chosen here, since no notification need come for a user who is already
    // logged in.
    refreshServiceView();
}

ZVPreferenceCloudController::~ZVPreferenceCloudController()
{
    // The registered lambdas hold a bare this, so they have to go before the object does.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // The view owns this controller unless it was given another owner.
    if (m_view && parent() != m_view)
        delete m_view;
}

void ZVPreferenceCloudController::installInPreferences()
{
    ZVPreferenceController::setCloudPageFactory(
        []() -> QWidget * { return (new ZVPreferenceCloudController)->view(); });
}

void ZVPreferenceCloudController::setCloudConfigView(ZVCloudConfigView *view)
{
    if (m_cloudConfigView == view)
        return;
    if (m_cloudConfigView) {
        // Hidden at once because deleteLater leaves the old view alive, and still a child of the
        // page, until the event loop runs again.
        m_cloudConfigView->hide();
        m_cloudConfigView->deleteLater();
    }
    m_cloudConfigView = view;
}

bool ZVPreferenceCloudController::configViewIsPlaced() const
{
    // isHidden rather than isVisible: the view also counts as placed while the preferences window
    // itself is not on screen.
    return m_cloudConfigView && m_cloudConfigView->parentWidget() == m_view && !m_cloudConfigView->isHidden();
}

void ZVPreferenceCloudController::clearContentForSize(const QSize &size)
{
    // The two contents stay the page's children, hidden while the other shows.
    for (QWidget *child : m_view->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        child->hide();
    // The page gets its new size before placeContent runs, as that fits the content to the page's
    // rectangle.
    m_view->resize(size);
    platform::NotificationCenter::defaultCenter().post(ZVPreferenceRefreshView, m_view);
}

void ZVPreferenceCloudController::placeContent(QWidget *content)
{
    if (content->parentWidget() != m_view)
        content->setParent(m_view);
    content->setGeometry(m_view->rect());
    // Needed each time: clearContentForSize has hidden the content, and setParent hides a widget
    // too.
    content->show();
}

QWidget *ZVPreferenceCloudController::sheetWindow() const
{
    return m_view ? m_view->window() : nullptr;
}

void ZVPreferenceCloudController::refreshServiceView()
{
    // Only a user id above 0 is a login; "0", an empty or a non-numeric text is none.
    bool numeric = false;
    // The id is parsed from text: "42" gives 42 and counts as a login, while "12a" fails to parse
    // and leaves numeric false.
    const qint64 uid = group().objectForKey(ZVCloudAccountManager::kUserIDKey).toString().toLongLong(&numeric);
    if (numeric && uid > 0) {
        // Comes first, because refreshQNSyncState returns without doing anything when there is no
        // account view.
        showConfigView();
        refreshQNSyncState();
    } else {
        showOpenServiceView();
    }
}

void ZVPreferenceCloudController::showConfigView()
{
    clearContentForSize(kLoggedInSize);
    if (!m_cloudConfigView) {
        m_cloudConfigView = new ZVCloudConfigView;
        connect(m_cloudConfigView->exitLoginBtn(), &QPushButton::clicked, this, &ZVPreferenceCloudController::logout);
        // clicked is emitted for the user's clicks but not for setChecked, so the refresh methods
        // can set the box without starting syncQuipnoteBtnPress. The connection is made once for
        // each new view, so showing it again does not double it.
        connect(m_cloudConfigView->syncQuipnoteBtn(), &QCheckBox::clicked, this,
                &ZVPreferenceCloudController::syncQuipnoteBtnPress);
    }
    placeContent(m_cloudConfigView);
    refreshUserInfoDisplay();
}

void ZVPreferenceCloudController::showOpenServiceView()
{
    clearContentForSize(kLoggedOutSize);
    // The account view is dropped, not just hidden, so the next login starts with a new one that
    // holds none of the former user's texts.
    setCloudConfigView(nullptr);
    if (!m_openServiceView) {
        m_openServiceView = new ZVCloudOpenServiceView;
        connect(m_openServiceView->openCloudSvrBtn(), &QPushButton::clicked, this,
                &ZVPreferenceCloudController::openCloudService);
    }
    placeContent(m_openServiceView);
}

void ZVPreferenceCloudController::refreshUserInfoDisplay()
{
    const ZVAccountModelPtr account = ZVCloudAccountManager::shareInstance()->currentAccountModel();
    if (!configViewIsPlaced())
        return;
    m_cloudConfigView->nickTF()->setText(account ? account->nickName() : QString());
    m_cloudConfigView->phoneTF()->setText(account ? account->cellPhone() : QString());
    // Without an account the address is empty too, so the return below is taken and account is not
    // dereferenced further down.
    const QString avatarURL = account ? account->avatarURL() : QString();
    if (avatarURL.isEmpty()) {
        ZVLogger::debug(QStringLiteral("model avatar url is empty"));
        m_cloudConfigView->avatarView()->setImageNamed(QStringLiteral("ZV_Cloud_Place_Icon"));
        return;
    }
    // The picture goes into whichever account view is current when it comes.
    ZVCloudAccountManager::shareInstance()->requestUserAvatarWithURLKeyCompleTBlk(
        avatarURL, account->avatarKey(), {this, [this](const QImage &avatar) {
                                              // Checked again because a logout may have removed
                                              // the view between the request and the answer.
                                              if (m_cloudConfigView)
                                                  m_cloudConfigView->avatarView()->setImage(avatar);
                                          }});
}

void ZVPreferenceCloudController::refreshQNSyncState()
{
    if (!m_cloudConfigView)
        return;
    const bool on = group().boolForKey(ZVCloudAccountManager::kSyncStateKey);
    m_cloudConfigView->refreshQuipnotesHintBarWithSyncState(on);
    ZVCloudConfigSyncHintBar *bar = m_cloudConfigView->quipnoteHintBar();
    // Clears the mark that state 1 of syncQuipnoteStateChanged sets; state 2 comes through here to
    // end it.
    bar->setIsSyncing(false);
    if (!on) {
        // Count and time keep their texts, hidden with the bar.
        m_cloudConfigView->syncQuipnoteBtn()->setChecked(false);
        return;
    }
    m_cloudConfigView->syncQuipnoteBtn()->setChecked(true);
    bar->setSyncTime(qnSyncTimeString());
    const QVariant count = group().objectForKey(ZVCloudAccountManager::kSyncCountKey);
    // A count that was never stored shows as an empty text, a stored 0 as "0".
    bar->setSyncCount(count.isValid() ? QString::number(count.toLongLong()) : QStringLiteral(""));
    bar->refreshSubviewSize();
}

QString ZVPreferenceCloudController::qnSyncTimeString()
{
    const double seconds = group().doubleForKey(ZVCloudAccountManager::kSyncTimeKey);
    // The stored time is in seconds and the helper takes milliseconds: 1.5 becomes 1500, and the
    // cast cuts off anything finer.
    const QDateTime local = platform::LocalZone::fromMSecsSinceEpoch(qint64(seconds * 1000));
    // The fixed locale keeps the digits the same whatever language the user has set.
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(local, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void ZVPreferenceCloudController::syncQuipnoteBtnPress()
{
    // The stored state decides, not the box, which Qt has already flipped when clicked arrives.
    // Switching on asks first; switching off goes straight through.
    const bool stored = group().boolForKey(ZVCloudAccountManager::kSyncStateKey);
    if (!stored) {
        platform::AlertRequest request;
        request.style = QStringLiteral("warning");
        request.title = platform::L(QStringLiteral("Alert"));
        request.informative = platform::L(QStringLiteral("Preference.Cloud.QuipnotesSyncIntroduceBeta"));
        request.buttons = {platform::L(QStringLiteral("Preference.Cloud.QuipnotesSyncTitleOpenBeta")),
                           platform::L(QStringLiteral("Cancel"))};
        // Index 0 is the button that opens the sync. Any other answer leaves the stored state
        // alone and takes back the tick the click has set.
        if (platform::Prompter::current().runAlert(request).buttonIndex != 0) {
            if (m_cloudConfigView)
                m_cloudConfigView->syncQuipnoteBtn()->setChecked(false);
            return;
        }
    }
    const bool state = !stored;
    // Stored before the post, because syncQuipnoteSwitchChanged reads the state from the defaults
    // and not from the notification.
    group().setBoolForKey(state, ZVCloudAccountManager::kSyncStateKey);
    group().synchronize();
    platform::NotificationCenter::defaultCenter().post(ZVCloudSyncQuipnotesSwitchChanged, nullptr,
                                                       {{QStringLiteral("state"), state}});
}

void ZVPreferenceCloudController::openCloudService()
{
    endSheet();
    auto *controller = new ZVPreferenceCloudLoginServiceViewController(this);
    replace(m_loginService, controller);
    controller->view()->resize(kLoginServiceSheetSize);
    controller->makeFirstResponder();
    // The handler is empty because the page learns of a login from the ZVLoginSuccess
    // notification, not from the sheet's response.
    controller->beginSheetCompletionHandler(sheetWindow(), [](int) {});
}

void ZVPreferenceCloudController::logout()
{
    // Unlike the login controllers, this one is made once and used again, and sheets already
    // attached are not ended first. The page itself changes only when ZVLogoutSuccess arrives.
    if (!m_logoutVC)
        m_logoutVC = new ZVPreferenceCloudLogoutViewController(this);
    m_logoutVC->view()->resize(kLogoutSheetSize);
    m_logoutVC->makeFirstResponder();
    m_logoutVC->beginSheetCompletionHandler(sheetWindow(), [](int) {});
}

void ZVPreferenceCloudController::login(const platform::Notification &)
{
    // Ends the sheet of openCloudService, or an earlier login sheet, so that two do not stand on
    // the window together.
    endSheet();
    auto *controller = new ZVPreferenceCloudLoginViewController(this);
    replace(m_loginVC, controller);
    controller->view()->resize(kLoginSheetSize);
    controller->makeFirstResponder();
    controller->beginSheetCompletionHandler(sheetWindow(), [](int) {});
}

void ZVPreferenceCloudController::registerAcc(const platform::Notification &)
{
    ZVLogger::information(QStringLiteral("registration page opened, sheets ended"));
    // No sheet follows here, and the content stays, as the stored login has not changed.
    endSheet();
}

void ZVPreferenceCloudController::cancel(const platform::Notification &)
{
    ZVLogger::information(QStringLiteral("login cancelled"));
}

void ZVPreferenceCloudController::fetchUserInfoSuccess(const platform::Notification &)
{
    // Once a logout has removed the account view, a late answer changes nothing on the page.
    refreshUserInfoDisplay();
}

void ZVPreferenceCloudController::loginSuccess(const platform::Notification &)
{
    // The notification's content is not looked at: the user id must already be stored when it is
    // posted, and likewise cleared before ZVLogoutSuccess.
    refreshServiceView();
}

void ZVPreferenceCloudController::logoutSuccess(const platform::Notification &)
{
    refreshServiceView();
}

void ZVPreferenceCloudController::syncQuipnoteSwitchChanged(const platform::Notification &)
{
    if (configViewIsPlaced()) {
        const bool on = group().integerForKey(ZVCloudAccountManager::kSyncStateKey) == 1;
        m_cloudConfigView->refreshQuipnotesHintBarWithSyncState(on);
        m_cloudConfigView->syncQuipnoteBtn()->setChecked(on);
    }
    // Logged for both directions of the switch, and also when the account view is not showing.
    FRLog::sharedReporter()->logEventEventData(kSyncSwitchEventID, {{QStringLiteral("func"), qint64(5)}});
}

void ZVPreferenceCloudController::syncQuipnoteStateChanged(const platform::Notification &notification)
{
    if (notification.userInfo.isEmpty())
        return;
    // A notification without "state" gives 0 here and ends in the default branch, which changes
    // nothing.
    switch (notification.userInfo.value(QStringLiteral("state")).toInt()) {
    case 1:
        if (m_cloudConfigView)
            m_cloudConfigView->quipnoteHintBar()->setIsSyncing(true);
        break;
    case 2:
        if (configViewIsPlaced())
            refreshQNSyncState();
        break;
    default:
        break;
    }
}

void ZVPreferenceCloudController::endSheet()
{
    // The list is complete before the first sheet ends, so sheets turning invisible do not disturb
    // the loop. Their handlers get kSheetEndedResponse, not a cancel.
    for (QDialog *sheet : ZVCloudPaneSupport::attachedSheets(sheetWindow()))
        ZVCloudPaneSupport::endSheet(sheet);
}
