/*
 * Lays out and paints a small chip with an icon and a time text, and turns a left click into a
 * callback. The text is drawn by a child label, while the icon and divider are painted here. The
 * parent's class decides between the collapsed and expanded forms each time geometry is computed,
 * so the label must be laid out again after the chip gets a new parent; a text change or a resize
 * does that. The width functions only report a size and leave resizing to the caller.
 */
#include "attach/QNReminderTimeView.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSFont+Typography.h"
#include "QNBundle.h"
#include "attach/QNAttachmentImages.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace {

// Uses the same font as the label, so the reported width and the label's own width agree, and
// needs no chip instance.
double fittedTextWidth(const QString &text)
{
    return QFontMetricsF(NSFontTypography::zorviaSmallPlusDataFont()).horizontalAdvance(text);
}

} // namespace

QNReminderTimeView::QNReminderTimeView(QWidget *parent) : QWidget(parent)
{
    m_textField = new QLabel(this);
    m_textField->setFont(NSFontTypography::zorviaSmallPlusDataFont());
    // Lets clicks on the text reach the chip, which handles the mouse itself.
    m_textField->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Must follow the label's creation, since it writes the label's palette and style sheet.
    setEnable(true);
    layoutTextField();
}

void QNReminderTimeView::setEnable(bool enable)
{
    m_enable = enable;
    // An alpha of 102 out of 255 makes the disabled text 40% opaque white.
    const QColor color = enable ? NSColorTandemoTheme::QNTimeReminderTextColor() : QColor(255, 255, 255, 102);
    QPalette palette = m_textField->palette();
    palette.setColor(QPalette::WindowText, color);
    m_textField->setPalette(palette);
    // The window's style sheet colours labels; the chip's own colour must win over it.
    m_textField->setStyleSheet(QStringLiteral("color: rgba(%1, %2, %3, %4); background: transparent;")
                                   .arg(color.red())
                                   .arg(color.green())
                                   .arg(color.blue())
                                   .arg(color.alpha()));
    update();
}

void QNReminderTimeView::setStrTimeIsOverdue(const QString &text, bool isOverdue)
{
    m_strTime = text;
    m_isOverdue = isOverdue;
    m_textField->setText(text);
    layoutTextField();
    update();
}

bool QNReminderTimeView::isInCollapsedCell() const
{
    // Looks at the direct parent only, and by class name, so that class's header is not needed
    // here.
    return parentWidget() && parentWidget()->inherits("QNRightCellCollapseView");
}

void QNReminderTimeView::layoutTextField()
{
    const double h = height();
    const double fitted = std::ceil(fittedTextWidth(m_strTime));
    // Gives 2 + 18 + 2 = 22 when collapsed and 2 + 18 + 14 = 34 when expanded, where the wider gap
    // makes room for the divider.
    const double x = std::ceil(kLeftMargin + kIconSize + (isInCollapsedCell() ? 2 : 14));
    const int y = int(std::ceil((h - QFontMetricsF(m_textField->font()).height()) * 0.5 - 1));
    m_textField->setGeometry(int(x), y, int(fitted), 18);
}

double QNReminderTimeView::viewWidth() const
{
    if (m_strTime.isEmpty())
        return 26;
    // A text 50 wide needs 2 + 50 + 18 + 4 + 2 = 76 collapsed, and 88 with the expanded form's
    // extra 12.
    const double width = std::ceil(kLeftMargin + std::ceil(fittedTextWidth(m_strTime)) + kIconSize + kRightMargin + 2);
    return width + (isInCollapsedCell() ? 0 : kExpandedVerticalLineGapMargin);
}

// Takes the form as an argument, so a width can be worked out before any chip exists or has its
// parent.
double QNReminderTimeView::viewWidthExpanded(const QString &text, bool expanded)
{
    if (text.isEmpty())
        return 32;
    const double width = std::ceil(kLeftMargin + std::ceil(fittedTextWidth(text)) + kIconSize + kRightMargin + 2);
    return width + (expanded ? kExpandedVerticalLineGapMargin : 0);
}

QString QNReminderTimeView::iconName() const
{
    // The collapsed form has no pressed picture, so a press changes the icon only in the expanded
    // form.
    if (isInCollapsedCell())
        return m_enable ? QStringLiteral("Quipnote_收起的Quip提醒icon_normal")
                        : QStringLiteral("Quipnote_收起的Quip提醒icon_diabled");
    if (!m_enable)
        return QStringLiteral("Quipnote展开的Quip_提醒icon_disabled");
    return m_mouseDownOnButton ? QStringLiteral("Quipnote展开的Quip_提醒icon_pressed")
                               : QStringLiteral("Quipnote展开的Quip_提醒icon_normal");
}

QRectF QNReminderTimeView::iconRect() const
{
    const double h = height();
    // Without text the vertical inset also serves as the left one: at height 26 it is 4, which
    // centres the 18-wide icon in the 26 that viewWidth reports.
    const double c = std::ceil((h - kIconSize) * 0.5);
    if (m_strTime.isEmpty())
        return QRectF(c, c, kIconSize, kIconSize);
    return QRectF(std::ceil(kLeftMargin + 2), c, kIconSize, kIconSize);
}

QRectF QNReminderTimeView::dividerRect() const
{
    if (isInCollapsedCell() || m_strTime.isEmpty())
        return QRectF();
    // The icon starts at 4, so the divider covers 27 to 28 and leaves 6 before the text at 34.
    return QRectF(iconRect().x() + 23, (height() - 11) * 0.5, 1, 11);
}

void QNReminderTimeView::setAction(QObject *target, std::function<void(QNReminderTimeView *)> action)
{
    m_target = target;
    m_action = std::move(action);
}

void QNReminderTimeView::buttonAction()
{
    // Checked here so that direct calls obey it too. The target is weak, so the action stops
    // running once that object is deleted, and a null target disables it.
    if (!m_enable || !m_target || !m_action)
        return;
    m_action(this);
}

void QNReminderTimeView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF icon = iconRect();
    QNAttachmentImages::drawNamed(painter, iconName(), icon);
    const QRectF divider = dividerRect();
    if (!divider.isEmpty())
        painter.fillRect(divider, QColor(0, 0, 0, m_enable ? int(0.12 * 255) : int(0.05 * 255)));
}

void QNReminderTimeView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The label's vertical position depends on the chip's height.
    layoutTextField();
}

void QNReminderTimeView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // The press is not passed to the base class, which would ignore it; keeping it makes the
    // matching release arrive here.
    m_mouseDownOnButton = true;
    update();
}

void QNReminderTimeView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_mouseDownOnButton)
        return QWidget::mouseReleaseEvent(event);
    // Cleared before the action runs, and also when the release falls outside the chip, which
    // cancels the click.
    m_mouseDownOnButton = false;
    update();
    if (rect().contains(event->position().toPoint()))
        buttonAction();
}
