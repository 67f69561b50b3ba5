/*
 * Builds the toolbar's controls, places them on every resize and passes clicks and search edits to
 * the delegate. Buttons reach their handler through a target and an action name, the search field
 * through Qt signals; both end in one delegate call, skipped when no delegate is set. The sync
 * spin is separate state: a click only reports to the delegate, and m_spinning changes only in
 * syncButtonStartAnimation() and syncButtonStopAnimation(). While it is set, further sync clicks
 * are dropped.
 */
#include "views/QNNavView.h"

#include "Categories/NSColor+VTExtension.h"
#include "Categories/NSFont+Typography.h"
#include "QNBundle.h"
#include "Views/Buttons/ZVButton.h"
#include "Views/ZVSearchField/ZVSearchField.h"
#include "Views/ZVTextField.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"

#include <QPainter>

namespace {

QImage bundleImage(const char *name)
{
    // The button draws an image at its pixel size, so it gets one at the bar's own scale.
    return QNBundle::image(QString::fromUtf8(name), 1.0).toImage();
}

// The parent is both the owner and the action's target, so it has to be the object that has the
// method named in action. The position set here is only a start; layoutSubviews() moves the
// button.
ZVButton *makeImageButton(QWidget *parent, const char *normal, const char *pressed, const char *disabled,
                          const QString &toolTip, const QByteArray &action)
{
    auto *button = new ZVButton(parent);
    button->setGeometry(0, 0, 40, 27);
    button->setFullImageButton(true);
    // The picture is the whole button, so it fills the frame rather than sitting at the title's left.
    button->setImagePosition(1);
    button->setImage(bundleImage(normal));
    button->setAlternateImage(bundleImage(pressed));
    button->setDisableImage(bundleImage(disabled));
    button->setToolTip(toolTip);
    button->setTarget(parent);
    button->setAction(action);
    return button;
}

} // namespace

QNNavView::QNNavView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("QNNavView"));

    m_searchField = new ZVSearchField(this);
    m_searchField->setObjectName(QStringLiteral("QNSearchField"));
    m_searchField->setGeometry(10, 10, 188, 26);
    m_searchField->setPlaceholderText(QNLocalized(QStringLiteral("Search All Quips")));
    // Only the user's edits count (and the clear icon): the note pane empties
    // the field itself when it leaves a search and reloads on its own.
    connect(m_searchField, &QLineEdit::textEdited, this, &QNNavView::controlTextDidChange);
    connect(m_searchField, &ZVSearchField::searchFieldCancel, this, &QNNavView::controlTextDidChange);

    m_titleField = new ZVTextField(this);
    m_titleField->setObjectName(QStringLiteral("QNNavTitleField"));
    m_titleField->setFont(NSFontTypography::zorviaLargeFont());
    m_titleField->setAlignment(Qt::AlignCenter);

    m_syncButton = new QNSyncButton(this);
    m_syncButton->setFullImageButton(true);
    m_syncButton->setImage(bundleImage("nav_sync_btn_icon"));
    m_syncButton->setToolTip(QNLocalized(QStringLiteral("SyncQuipsNow")));
    m_syncButton->setTarget(this);
    m_syncButton->setAction("syncButtonAction");

    m_expandButton = makeImageButton(this, "Quipnote_展开Quipbtn_normal", "Quipnote_展开Quipbtn_pressed",
                                     "Quipnote_展开Quipbtn_disabled",
                                     QNLocalized(QStringLiteral("Expand/CollapseAllQuips")), "expandedButtonAction");
    m_expandButton->setObjectName(QStringLiteral("QNExpandButton"));
    m_showFinishedButton =
        makeImageButton(this, "Quipnote_显示已完成的Quipbutton_normal", "Quipnote_显示已完成的Quipbutton_pressed",
                        "Quipnote_显示已完成的Quipbutton_disabled",
                        QNLocalized(QStringLiteral("Hide/ShowFinishedQuips")), "showFinishedButtonAction");
    m_showFinishedButton->setObjectName(QStringLiteral("QNShowFinishedButton"));
    // Places the controls once now, so that they have their frames before the first resize event.
    layoutSubviews();
}

void QNNavView::setTitle(const QString &title)
{
    m_title = title;
    m_titleField->setStringValue(title);
    m_titleField->update();
}

void QNNavView::configSyncButtonImageWithHidden(bool hidden)
{
    m_syncButton->setImage(hidden ? QImage() : bundleImage("nav_sync_btn_icon"));
    m_syncButton->update();
}

// A second start while spinning moves m_lastSpinStart forward, so the minimum turn counts from the
// latest start. The still icon is taken away so that only the spinner shows.
void QNNavView::syncButtonStartAnimation()
{
    configSyncButtonImageWithHidden(true);
    m_syncButton->startSpinning();
    m_lastSpinStart = platform::Clock::currentMSecsSinceEpoch();
    m_spinning = true;
}

// A stop with no spin under way does nothing, so a retry that comes after the spin has ended
// returns at once. Started at 0 and stopped at 300 ms, the button tries again at about 1300 ms,
// finds that 1000 ms have passed and stops then.
void QNNavView::syncButtonStopAnimation()
{
    if (!m_spinning)
        return;
    if (platform::Clock::currentMSecsSinceEpoch() - m_lastSpinStart < MinimumSpinMSecs) {
        // Seen for less than one turn: try again a turn later.
        platform::Dispatch::after(
            int(MinimumSpinMSecs), [this] { syncButtonStopAnimation(); }, this);
        return;
    }
    m_syncButton->stopSpinning();
    configSyncButtonImageWithHidden(false);
    m_spinning = false;
}

void QNNavView::syncButtonAction(QObject *)
{
    if (m_spinning)
        return;
    if (m_delegate)
        m_delegate->navViewSyncButtonDidClick(this);
}

void QNNavView::expandedButtonAction(QObject *)
{
    if (m_delegate)
        m_delegate->navViewExpandButtonDidClick(this);
}

void QNNavView::showFinishedButtonAction(QObject *)
{
    if (m_delegate)
        m_delegate->navViewShowFinishedButtonDidClick(this);
}

void QNNavView::controlTextDidChange()
{
    if (m_delegate)
        m_delegate->navViewSearchTextDidChange(this, m_searchField);
}

void QNNavView::layoutSubviews()
{
    const int w = width();
    const QRect search = m_searchField->geometry();
    const int searchRight = search.x() + search.width();
    // Centres the 300-wide title in the space right of the search field: at a width of 800,
    // searchRight is 10 + 188 = 198 and x is 198 + (800 - 198 - 300) / 2 = 349.
    m_titleField->setGeometry(int(searchRight + (w - searchRight - 300) / 2.0), 0, 300, 46);
    m_expandButton->setGeometry(w - 40 - 10, 8, 40, 27);
    m_syncButton->setGeometry(219, 9, 40, 25);
    // Measured from the expand button, so that one has to be placed first: at a width of 800 it
    // sits at 750 and this one at 700.
    m_showFinishedButton->setGeometry(m_expandButton->x() - 10 - 40, 8, 40, 27);
}

void QNNavView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutSubviews();
}

void QNNavView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The line stands 10 points past the search field's right edge at 198 and left of the sync
    // button at 219.
    painter.fillRect(QRect(208, 0, 1, height()), NSColorVTExtension::colorWithHex(QStringLiteral("d0d0d0")));
}
