/*
 * Builds the account page as two coloured panels with a one-point separator, then positions
 * everything by hand. Most controls are children of a panel and use its coordinates; the avatar is
 * a child of the page itself. Qt's parents own the widgets, and the QPointer members only observe
 * them. Each layout pass sizes the panels first and then the controls of each side, which read
 * their panel's width. Clicks on the picture and on the details button meet in
 * openModifyUserInfoURL, which hands the account address to the browser.
 */
#include "cloud/ZVCloudConfigView.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSColor+VTExtension.h"
#include "Categories/NSFont+Typography.h"
#include "cloud/ZVCloudPaneSupport.h"
#include "cloud/login/ZVCloudLoginView.h"
#include "network/ZVNetworkConfig.h"
#include "platform/Localization.h"

using ZVCloudPaneSupport::place;

namespace {

ZVColorView *colorView(QWidget *parent, const QString &hex, const QString &objectName)
{
    auto *view = new ZVColorView(parent);
    view->setObjectName(objectName);
    view->setBgColor(NSColorVTExtension::colorWithHex(hex));
    return view;
}

} // namespace

ZVCloudConfigView::ZVCloudConfigView(QWidget *parent) : QWidget(parent)
{
    m_leftPanel = colorView(this, QStringLiteral("0xeaeaea"), QStringLiteral("leftPanel"));
    m_separator = colorView(this, QStringLiteral("d5d5d5"), QStringLiteral("separator"));
    m_rightPanel = colorView(this, QStringLiteral("0xf2f2f2"), QStringLiteral("rightPanel"));

    // Made after the panels and as their sibling, so it stacks above the left panel; created
    // earlier, it would lie behind it.
    m_avatarView = new ZVAvatarView(this);
    m_avatarView->setObjectName(QStringLiteral("avatarView"));
    m_avatarView->resize(66, 66);
    m_avatarView->setImageNamed(QStringLiteral("ZV_Cloud_Place_Icon"));
    // The click block captures a guarded pointer instead of this, so a call made after the page is
    // destroyed does nothing.
    const QPointer<ZVCloudConfigView> weakSelf(this);
    m_avatarView->setAvatarClickBlk([weakSelf] {
        if (weakSelf)
            weakSelf->openModifyUserInfoURL();
    });

    QColor nickColor(Qt::black);
    nickColor.setAlphaF(0.6f);
    m_nickTF = ZVCloudPaneSupport::label(m_leftPanel, QStringLiteral("nickTF"), QString(),
                                         NSFontTypography::zorviaDataFont(), nickColor, Qt::AlignCenter);
    m_phoneTF =
        ZVCloudPaneSupport::label(m_leftPanel, QStringLiteral("phoneTF"), QString(), NSFontTypography::zorviaDataFont(),
                                  NSColorTandemoTheme::TDVKIntroSubTitleGrayColor(), Qt::AlignCenter);

    m_changeUserInfoBtn =
        pushButton(platform::L(QStringLiteral("Preference.Cloud.ChangeUserInfo")), QStringLiteral("changeUserInfoBtn"));
    connect(m_changeUserInfoBtn, &QPushButton::clicked, this, &ZVCloudConfigView::changeUserInfo);
    m_exitLoginBtn =
        pushButton(platform::L(QStringLiteral("Preference.Cloud.LogoutTitle")), QStringLiteral("exitLoginBtn"));

    m_syncTitle = introTitleTextField(platform::L(QStringLiteral("Preference.Cloud.SyncItems")));
    m_syncTitle->setObjectName(QStringLiteral("syncTitle"));

    m_syncQuipnoteBtn = new QCheckBox(m_rightPanel);
    m_syncQuipnoteBtn->setObjectName(QStringLiteral("syncQuipnoteBtn"));
    m_syncQuipnoteBtn->setText(platform::L(QStringLiteral("Preference.Cloud.QuipnotesSyncTitleBeta")));
    m_syncQuipnoteBtn->setFont(NSFontTypography::zorviaNormalFont());
    // Styles differ in the palette role they use for a check box's text, so both roles get the
    // same colour.
    QPalette palette = m_syncQuipnoteBtn->palette();
    palette.setColor(QPalette::WindowText, NSColorTandemoTheme::TDVKFieldInputDarkColor());
    palette.setColor(QPalette::ButtonText, NSColorTandemoTheme::TDVKFieldInputDarkColor());
    m_syncQuipnoteBtn->setPalette(palette);
    m_syncQuipnoteBtn->setChecked(false);

    m_quipnoteHintBar = new ZVCloudConfigSyncHintBar(m_rightPanel);
    m_quipnoteHintBar->setObjectName(QStringLiteral("quipnoteHintBar"));
    // The hidden bar and the visible not-synced label match the unchecked switch, the same state
    // that refreshQuipnotesHintBarWithSyncState(false) gives.
    m_quipnoteHintBar->hide();

    m_notSyncedLabel = hintTextField(platform::L(QStringLiteral("Preference.Cloud.Hint.NotSync")));
    m_notSyncedLabel->setObjectName(QStringLiteral("notSyncedLabel"));

    resize(460, 250);
    // Qt holds back the resize event of a widget that is not shown yet, so the first layout is run
    // by hand.
    resizeSubviewsWithOldSize();
}

// The object name stays empty here and is set by the caller. The size is provisional: the layout
// later gives the title 200 by 25.
QLabel *ZVCloudConfigView::introTitleTextField(const QString &text)
{
    QLabel *field = ZVCloudPaneSupport::label(m_rightPanel, QString(), text, NSFontTypography::zorviaNormalPlusFont(),
                                              NSColorTandemoTheme::TDVKFieldInputDarkColor());
    field->resize(100, 30);
    return field;
}

QLabel *ZVCloudConfigView::hintTextField(const QString &text)
{
    QLabel *field = ZVCloudPaneSupport::label(m_rightPanel, QString(), text, NSFontTypography::zorviaSmallDataFont(),
                                              NSColorTandemoTheme::TDVKIntroSubTitleGrayColor());
    field->resize(100, 22);
    return field;
}

QPushButton *ZVCloudConfigView::pushButton(const QString &title, const QString &objectName)
{
    auto *button = new QPushButton(title, m_leftPanel);
    button->setObjectName(objectName);
    button->setFont(NSFontTypography::zorviaNormalFont());
    // Inside a dialog a push button is auto-default unless told otherwise, and pressing Return
    // could then trigger logging out or opening the browser.
    button->setAutoDefault(false);
    return button;
}

// Picks which of the two lines under the switch is visible and leaves the check box alone. It does
// not set the bar's own syncing flag: whether the bar shows its hint or the count and time is
// decided by the bar's setIsSyncing.
void ZVCloudConfigView::refreshQuipnotesHintBarWithSyncState(bool syncing)
{
    m_quipnoteHintBar->setVisible(syncing);
    m_notSyncedLabel->setVisible(!syncing);
}

void ZVCloudConfigView::changeUserInfo()
{
    openModifyUserInfoURL();
}

void ZVCloudConfigView::openModifyUserInfoURL()
{
    ZVCloudLoginView::openInBrowser(accountInformationURL());
}

// The configured host is joined as it stands, so it must carry neither a scheme nor a trailing
// slash. What follows the "#" is a fragment, which the browser keeps for the page and does not
// send to the host.
QUrl ZVCloudConfigView::accountInformationURL()
{
    // Over https: the page shows the user's account, which plain HTTP would expose.
    return QUrl(ZVNetworkConfig::sharedConfig().protocol() + ZVNetworkConfig::configValue(kStoreWebHostKey) +
                QStringLiteral("/account/#/information"));
}

void ZVCloudConfigView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    resizeSubviewsWithOldSize();
}

// The panels must be placed before the two calls at the end, since those take their widths from
// the panels and would otherwise work with the old ones.
void ZVCloudConfigView::resizeSubviewsWithOldSize()
{
    const qreal w = width();
    const qreal h = height();
    place(m_leftPanel, QRectF(0, 0, kLeftPanelWidth, h));
    place(m_separator, QRectF(kLeftPanelWidth, 0, 1, h));
    place(m_rightPanel, QRectF(kLeftPanelWidth + 1, 0, w - kLeftPanelWidth, h));
    resizeLeftSubviews();
    resizeRightSubviews();
}

// Stacks the left column around the middle of the height, each frame built on the one below it. At
// 160 by 250 the details button is at (17, 45), log-out at (17, 13), the phone number at y 113,
// the nick name at 136 and the avatar at (47, 162). The avatar's top is then at 228, 22 below the
// page's top edge.
void ZVCloudConfigView::resizeLeftSubviews()
{
    const qreal L = m_leftPanel->width();
    const qreal h = height();
    const QRectF changeInfo(L / 2 - 63, h / 2 - 80, 126, 32);
    const QRectF logout(L / 2 - 63, changeInfo.y() - 32, 126, 32);
    const QRectF phone(0, changeInfo.y() + changeInfo.height() + 36, L, 15);
    const QRectF nick(0, phone.y() + phone.height() + 8, L, 18);
    const qreal avatarWidth = m_avatarView->width();
    const QRectF avatar(L / 2 - avatarWidth / 2, nick.y() + nick.height() + 8, 66, 66);
    place(m_changeUserInfoBtn, changeInfo);
    place(m_exitLoginBtn, logout);
    place(m_phoneTF, phone);
    place(m_nickTF, nick);
    // The left panel starts at the view's origin, so its numbers hold here too.
    place(m_avatarView, avatar);
}

// Heights here count from the bottom edge and ignore the page's height, so a taller page only
// gains room above the title, unlike the left column, which moves with the middle. The switch sits
// at 193 - 30 = 163, the bar at 125 with its top at 161, and the not-synced label at 135. Both
// lines start at 38, indented 18 from the switch.
void ZVCloudConfigView::resizeRightSubviews()
{
    const qreal R = m_rightPanel->width();
    const QRectF title(20, 193, 200, 25);
    const QRectF syncSwitch(20, title.y() - 30, 150, 22);
    place(m_syncTitle, title);
    place(m_syncQuipnoteBtn, syncSwitch);
    place(m_quipnoteHintBar, QRectF(38, syncSwitch.y() - 38, R - 20, 36));
    // A hidden bar hears of its new size only when shown: place its lines now.
    m_quipnoteHintBar->refreshSubviewSize();
    place(m_notSyncedLabel, QRectF(38, syncSwitch.y() - 28, R - 20, 22));
}
