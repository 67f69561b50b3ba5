/*
 * Shows the page's two states as two sibling containers, of which one is hidden at a time, and
 * places their children by hand from measured text widths instead of a layout. The setters change
 * texts and visibility, and sizeToFit() then gives the view its fixed size, so it has to be called
 * after a change of state. The last-sync line has two sources, the fetched time and the syncing
 * text; m_label3OrigText holds the one to return to when the syncing style ends.
 */
#include "photos/syncsettings/ZVPreferencePhotoConfigView.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSFont+Typography.h"
#include "Utils/ZVLogger.h"
#include "Views/ZVWindowPlacement.h"
#include "photos/syncsettings/ZVPhotoSyncCurrentPhone.h"
#include "platform/Localization.h"

#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <algorithm>

namespace {

constexpr int SideMargin = 18;
constexpr int NameGap = 8;
constexpr int HelpGap = 5;
constexpr int HelpButtonSize = 22;
constexpr int HelpTextWidth = 300;

// The width of a text drawn in one line, leading included.
int measure(const QString &text, const QFont &font)
{
    // The rectangle is far larger than a label needs, so its bounds do not limit the measured
    // text.
    return QFontMetrics(font).boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft | Qt::AlignTop, text).width();
}

void setLabelStyle(QLabel *label, const QFont &font, const QColor &color)
{
    label->setFont(font);
    // Starting from the label's own palette keeps its other colours.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

} // namespace

ZVPreferencePhotoConfigView::ZVPreferencePhotoConfigView(const ZVGenericDevicePtr &device,
                                                         const ZVSyncItemPtr &syncItem, QWidget *parent)
    : QWidget(parent), m_device(device), m_syncItem(syncItem)
{
    // The containers come first, because the setters below write to the labels made here.
    buildContainers();
    setCurrentConnectDevice(device);
    setLastSyncTimeWithSyncItem(syncItem);
    setSyncModeWithSyncItem(syncItem);
}

ZVPreferencePhotoConfigView::~ZVPreferencePhotoConfigView()
{
    // The pointer is already null when the popover has closed and deleted itself, and deleting
    // null does nothing.
    delete m_helpPopover;
}

void ZVPreferencePhotoConfigView::buildContainers()
{
    m_connectDeviceContainer = new ZVCustomDrawBGView(this);
    m_lostDeviceContainer = new ZVCustomDrawBGView(this);

    m_preCurrentConnectDeviceLabel =
        new QLabel(platform::L(QStringLiteral("Current connect device:")), m_connectDeviceContainer);
    m_currentConnectDeviceLabel = new QLabel(platform::L(QStringLiteral("Unknown device")), m_connectDeviceContainer);
    m_lastSyncTimeLabel =
        new QLabel(platform::L(QStringLiteral("It haven't been in auto sync yet")), m_connectDeviceContainer);
    m_syncStartTypeCheckBox =
        new QCheckBox(ZVPhotoSyncCurrentPhone::formatted(
                          QStringLiteral("Make the %@ automatic complete synchronization with Tandemo"),
                          platform::L(QStringLiteral("Phone"))),
                      m_connectDeviceContainer);
    m_helpButton = new QPushButton(QStringLiteral("?"), m_connectDeviceContainer);
    m_helpButton->setFixedSize(HelpButtonSize, HelpButtonSize);
    m_helpButton->setToolTip(platform::L(QStringLiteral("Help")));

    m_lostDeviceLabel =
        new QLabel(ZVPhotoSyncCurrentPhone::formatted(
                       QStringLiteral("You can maintain automatic synchronization with Tandemo after establishing a "
                                      "connection with %@"),
                       platform::L(QStringLiteral("Phone"))),
                   m_lostDeviceContainer);
    m_lostDeviceLabel->setWordWrap(true);
    m_tryConnectButton = new QPushButton(platform::L(QStringLiteral("Connect Phone")), m_lostDeviceContainer);

    connect(m_helpButton, &QPushButton::clicked, this, [this] { helpAction(m_helpButton); });
    // clicked() is the user's click only, never a state set by the owner.
    connect(m_syncStartTypeCheckBox, &QCheckBox::clicked, this,
            [this] { switchSyncStartType(m_syncStartTypeCheckBox); });
    connect(m_tryConnectButton, &QPushButton::clicked, this, [this] { tryConnectAction(); });

    // The view starts in the lost state, so one container is marked hidden from the beginning,
    // which isLostState() relies on.
    m_connectDeviceContainer->hide();
    m_lostDeviceContainer->show();
}

bool ZVPreferencePhotoConfigView::isLostState() const
{
    // isHidden() tells whether the container itself was hidden. isVisible() would also be false
    // while the whole view is not yet on screen, and would give the wrong state during
    // construction.
    return !m_lostDeviceContainer->isHidden();
}

void ZVPreferencePhotoConfigView::setCurrentConnectDevice(const ZVGenericDevicePtr &device)
{
    // Without a device the texts of the connected state are left as they are, since their
    // container is hidden.
    if (!device) {
        m_connectDeviceContainer->hide();
        m_lostDeviceContainer->show();
        return;
    }
    // The name shown here also goes into the check box text below, and helpAction() reads it back
    // from the label.
    const QString name = ZVPhotoSyncCurrentPhone::displayNameOfDevice(device);
    m_currentConnectDeviceLabel->setText(name);
    setLabelStyle(m_currentConnectDeviceLabel, deviceNameFont(), deviceNameColor());
    m_connectDeviceContainer->show();
    m_lostDeviceContainer->hide();
    m_syncStartTypeCheckBox->setText(ZVPhotoSyncCurrentPhone::formatted(
        QStringLiteral("Make the %@ automatic complete synchronization with Tandemo"), name));
}

void ZVPreferencePhotoConfigView::setLastSyncTimeWithSyncItem(const ZVSyncItemPtr &item)
{
    // The waiting text is shown at once and stays until the item answers.
    m_label3OrigText = {platform::L(QStringLiteral("Getting the most recent synchronization time...")), true};
    showLastSyncText(m_label3OrigText);
    if (!item)
        return;
    // Each fetch takes the next number. If fetch 1 answers after fetch 2 has begun, 1 no longer
    // equals m_lastSyncFetch and the answer is dropped, so an old time cannot replace a newer one.
    const int fetch = ++m_lastSyncFetch;
    QPointer<ZVPreferencePhotoConfigView> self(this);
    item->updateSyncTimeWithCompletion([self, fetch](const ZVSyncItemPtr &answered) {
        if (!self || fetch != self->m_lastSyncFetch)
            return;
        // A null item and an item without a valid start time both read as never synchronized.
        const QDateTime start = answered ? answered->lastSyncStartTime() : QDateTime();
        self->m_label3OrigText = {start.isValid() ? getLastSyncTimeAttsWithTime(start)
                                                  : platform::L(QStringLiteral("The device has not been synchronized")),
                                  true};
        // While the syncing style is on, the answer is only stored; setUsingSyncIngStyle(false)
        // shows it later.
        if (!self->m_usingSyncIngStyle)
            self->showLastSyncText(self->m_label3OrigText);
    });
}

void ZVPreferencePhotoConfigView::updateLastSyncTime()
{
    setLastSyncTimeWithSyncItem(m_syncItem);
}

QString ZVPreferencePhotoConfigView::getLastSyncTimeAttsWithTime(const QDateTime &time)
{
    // Both values are filled in by one arg() call, so a percent sign in the localized text is not
    // taken for a place marker. A local time of 5 March 2024, 9:07 gives "Last sync time2024.03.05
    // 09:07" when the text is not translated.
    return QStringLiteral("%1%2").arg(platform::L(QStringLiteral("Last sync time")),
                                      time.toLocalTime().toString(QStringLiteral("yyyy.MM.dd HH:mm")));
}

void ZVPreferencePhotoConfigView::setSyncModeWithSyncItem(const ZVSyncItemPtr &item)
{
    // Only start type 1 ticks the box; a null item leaves it clear. setChecked() does not emit
    // clicked(), so the owner's block is not run by this.
    m_syncStartTypeCheckBox->setChecked(item && item->startType() == 1);
}

void ZVPreferencePhotoConfigView::setCheckBoxSelected(bool selected)
{
    m_checkBoxSelected = selected;
    m_syncStartTypeCheckBox->setChecked(selected);
}

void ZVPreferencePhotoConfigView::setUsingSyncIngStyle(bool syncing)
{
    m_usingSyncIngStyle = syncing;
    if (syncing) {
        // The line's present text and style are put aside before the syncing text takes their
        // place.
        m_label3OrigText = {m_lastSyncTimeLabel->text(), m_lastSyncTimeLabel->property("styled").toBool()};
        showLastSyncText({platform::L(QStringLiteral("Keep in sync with the photos in Tandemo...")), false});
        m_syncStartTypeCheckBox->setEnabled(false);
    } else {
        // This may be a newer text than the one put aside, if a fetch was answered during the run.
        showLastSyncText(m_label3OrigText);
        m_syncStartTypeCheckBox->setEnabled(true);
    }
}

void ZVPreferencePhotoConfigView::showLastSyncText(const LastSyncText &text)
{
    m_lastSyncTimeLabel->setText(text.text);
    // Kept on the label beside its text, so that setUsingSyncIngStyle() can save the two together.
    m_lastSyncTimeLabel->setProperty("styled", text.styled);
    if (text.styled) {
        setLabelStyle(m_lastSyncTimeLabel, lastSyncTimeFont(), lastSyncTimeColor());
    } else {
        // A default font and palette remove the last-sync attributes and let the label inherit its
        // look again.
        m_lastSyncTimeLabel->setFont(QFont());
        m_lastSyncTimeLabel->setPalette(QPalette());
    }
    if (!isLostState())
        layoutConnected();
}

void ZVPreferencePhotoConfigView::sizeToFit()
{
    if (isLostState()) {
        // The button gets its natural size first, because the height of the view is built on it.
        m_tryConnectButton->adjustSize();
        const int buttonHeight = m_tryConnectButton->height();
        const QRect needed =
            QFontMetrics(m_lostDeviceLabel->font())
                .boundingRect(QRect(0, 0, LostLabelWidth, 100000), Qt::TextWordWrap, m_lostDeviceLabel->text());
        // A short explanation keeps its own width; a longer one is held to the width at which it
        // was wrapped when measured.
        const int w = qMin(LostLabelWidth, needed.width());
        const int h = needed.height();
        // The 90 is three gaps of 30: above the text, between text and button, and below the
        // button. With a button 24 high and a text 32 high the view is 146 high; the text ends at
        // 62 and the button starts at 146 - 30 - 24 = 92.
        const int height = buttonHeight + 90 + h;
        setFixedSize(LostWidth, height);
        m_lostDeviceContainer->setGeometry(0, 0, LostWidth, height);
        // The explanation 30 points below the top, the button 30 above the bottom.
        m_lostDeviceLabel->setGeometry(SideMargin, 30, w, h);
        m_tryConnectButton->move((LostWidth - m_tryConnectButton->width()) / 2, height - 30 - buttonHeight);
        return;
    }
    const int prefix =
        measure(m_preCurrentConnectDeviceLabel->text(), m_preCurrentConnectDeviceLabel->font()) + NameGap;
    const int checkBoxText = measure(m_syncStartTypeCheckBox->text(), m_syncStartTypeCheckBox->font());
    // The widest of the three rows decides. With a prefix of 158 including its gap, a check box
    // text of 300, a name of 80 and a last-sync text of 180, the rows need 608, 238 and 338, so
    // the view is 608 wide.
    const int width =
        qMax(qMax(prefix + checkBoxText + 5 + 25 + 120,
                  prefix + measure(m_currentConnectDeviceLabel->text(), m_currentConnectDeviceLabel->font())),
             prefix + measure(m_lastSyncTimeLabel->text(), m_lastSyncTimeLabel->font()));
    const int height = QFontMetrics(m_syncStartTypeCheckBox->font()).height() + 140;
    // The size is set before layoutConnected(), which works from width().
    setFixedSize(width, height);
    m_connectDeviceContainer->setGeometry(0, 0, width, height);
    layoutConnected();
}

void ZVPreferencePhotoConfigView::layoutConnected()
{
    const int prefixWidth = measure(m_preCurrentConnectDeviceLabel->text(), m_preCurrentConnectDeviceLabel->font());
    // The labels' column starts at the side margin; the values line up after
    // the prefix, with the box's indicator before its text.
    const int left = SideMargin;
    // A prefix 150 wide puts the values at 18 + 150 + 8 = 176; in a view 608 wide the name then
    // gets 608 - 176 - 18 = 414.
    const int valueX = left + prefixWidth + NameGap;
    // This also runs from the constructor, before sizeToFit(), when the view may still be too
    // narrow for its rows; the limits here and below keep the widths from going negative.
    const int w = qMax(width(), 1);
    m_preCurrentConnectDeviceLabel->setGeometry(left, 30, prefixWidth + NameGap, 22);
    m_currentConnectDeviceLabel->setGeometry(valueX, 30, qMax(0, w - valueX - SideMargin), 22);
    m_syncStartTypeCheckBox->adjustSize();
    m_syncStartTypeCheckBox->move(left, 66);
    // Centred on the check box's height: a box 18 high puts the button, 22 high, at 66 + (18 - 22)
    // / 2 = 64. The box must have been sized and moved before its right edge is read.
    m_helpButton->move(m_syncStartTypeCheckBox->geometry().right() + HelpGap,
                       66 + (m_syncStartTypeCheckBox->height() - HelpButtonSize) / 2);
    m_lastSyncTimeLabel->setGeometry(left + 25, 98, qMax(0, w - left - 25 - SideMargin), 22);
}

void ZVPreferencePhotoConfigView::switchSyncStartType(QObject *sender)
{
    auto *button = qobject_cast<QAbstractButton *>(sender);
    if (!button)
        return;
    // clicked() comes after the box has changed, so isChecked() is the state the user has just
    // chosen.
    if (const CheckBoxStateBlock block = m_updateCheckBoxStateBlock)
        block(button->isChecked(), this);
}

void ZVPreferencePhotoConfigView::helpAction(QObject *)
{
    // At most one popover exists; the one from an earlier click goes before the new one is built.
    delete m_helpPopover;
    // Closes when the user clicks elsewhere.
    auto *popover = new QFrame(this, Qt::Popup);
    popover->setAttribute(Qt::WA_DeleteOnClose);
    popover->setFrameShape(QFrame::StyledPanel);
    auto *text = new QLabel(popover);
    text->setTextInteractionFlags(Qt::NoTextInteraction);
    // Wrapped to a readable width: one line of the whole text ran off the
    // screen's edge.
    text->setWordWrap(true);
    text->setFont(NSFontTypography::zorviaControlFont());
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, NSColorTandemoTheme::TDControlTextColor());
    text->setPalette(palette);
    QString help = platform::L(QStringLiteral("When %@ and Tandemo are fully synchronized, the image of %@ and "
                                              "Tandemo's photos will affect each other in the next synchronization"));
    // The first "%@" is the localized "Phone", the second the name shown.
    help.replace(help.indexOf(QStringLiteral("%@")), 2, platform::L(QStringLiteral("Phone")));
    // This must follow the replacement above, as it fills every marker still left. Done first, it
    // would put the shown name in both places.
    help.replace(QStringLiteral("%@"), m_currentConnectDeviceLabel->text());
    text->setText(help);
    // The extra point keeps a text that fits on one line from wrapping. A text 220 wide gets 221,
    // and one 900 wide gets 300 and wraps.
    text->setFixedWidth(std::min(measure(help, text->font()) + 1, HelpTextWidth));
    auto *layout = new QHBoxLayout(popover);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(text);
    // The final size has to be known before the popover is placed and kept on the screen.
    popover->adjustSize();
    // Below the help button, and wholly on its screen.
    popover->move(m_helpButton->mapToGlobal(QPoint(0, m_helpButton->height())));
    ZVWindowPlacement::keepOnScreen(popover);
    m_helpPopover = popover;
    popover->show();
}

void ZVPreferencePhotoConfigView::tryConnectAction()
{
    if (const std::function<void()> block = m_clickConnectPhoneBtnBlock)
        block();
}

QFont ZVPreferencePhotoConfigView::deviceNameFont()
{
    return NSFontTypography::zorviaDataFont();
}

QColor ZVPreferencePhotoConfigView::deviceNameColor()
{
    return NSColorTandemoTheme::TDControlTextColor();
}

QFont ZVPreferencePhotoConfigView::lastSyncTimeFont()
{
    return NSFontTypography::zorviaSmallDataFont();
}

QColor ZVPreferencePhotoConfigView::lastSyncTimeColor()
{
    return NSColorTandemoTheme::TDCellTextLightColor();
}
