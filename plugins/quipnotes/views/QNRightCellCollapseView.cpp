/*
 * Fills and arranges the single-line face of a note. setContentWithItemEditable copies the note
 * into the child widgets, deciding which of the chip and icons are hidden, and layoutSubviews then
 * places the visible ones from the right edge inwards and gives the text field what is left. The
 * reload methods refresh one part and lay out again, because hiding or showing a part moves its
 * neighbours. hitTest names the part under a press, and a click on the finished box goes to the
 * cell before the box is set from the note again.
 */
#include "views/QNRightCellCollapseView.h"

#include "Views/Buttons/ZVCheckboxButton.h"
#include "attach/QNReminderTimeView.h"
#include "views/QNRightCellArtwork.h"
#include "views/QNRightCellBgView.h"
#include "views/QNRightCellView.h"
#include "views/QNRightCollapseVoiceImageView.h"
#include "views/QNTextField.h"

#include <QLabel>
#include <QResizeEvent>

QNRightCellCollapseView::QNRightCellCollapseView(QWidget *parent) : QNRightCellContainerView(parent)
{
    setObjectName(QStringLiteral("QNRightCellCollapseView"));
    m_voiceImageView = new QNRightCollapseVoiceImageView(this);
    m_voiceImageView->hide();
    m_attachImageView = new QLabel(this);
    m_attachImageView->setPixmap(QPixmap::fromImage(QNRightCellArtwork::attachmentIconImage()));
    m_attachImageView->setScaledContents(true);
    m_attachImageView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_attachImageView->hide();
    m_contentField = new QNTextField(this);
    // Later children lie above earlier ones, so the box is lifted over the icons and text field
    // made after it.
    m_markButton->raise();
}

// Line ends are brought to "\n" before splitting: "a\r\nb" and "a\rb" both give "a...". A trailing
// line end counts as a second line, so "a\n" also gives "a...", while "a" comes back unchanged.
QString QNRightCellCollapseView::collapsedLine(const QString &text)
{
    if (text.isEmpty())
        return {};
    QString normalised = text;
    if (normalised.contains(QStringLiteral("\r\n")))
        normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    else
        normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList pieces = normalised.split(QLatin1Char('\n'));
    if (pieces.size() == 1)
        return pieces.first();
    return pieces.first() + QStringLiteral("...");
}

double QNRightCellCollapseView::heightWithItemRow(const QNRightTableViewCellItemPtr &, qint64 row)
{
    return topMarginAtRow(row) + bottomMargin() + 44;
}

int QNRightCellCollapseView::topMargin() const
{
    auto *cell = cellView();
    return topMarginAtRow(cell ? cell->row() : 1);
}

void QNRightCellCollapseView::setContentWithItemEditable(const QNRightTableViewCellItemPtr &item, bool editable)
{
    // Must come first: it stores m_item and m_editable, which configCompleteOrNot and
    // reloadReminderTimeView read. A null item is stored too, but the text and icons then stay as
    // they were.
    QNRightCellContainerView::setContentWithItemEditable(item, editable);
    if (!item)
        return;
    m_bgView->setColorTag(item->quipnote()->color_tag());
    m_contentField->setStringValue(collapsedLine(item->quipnote()->text()));
    configCompleteOrNot();
    reloadReminderTimeView();
    m_voiceImageView->setEnable(true);
    m_voiceImageView->setVisible(item->hasVoice());
    const auto common = item->commonAttachs();
    m_attachImageView->setVisible(!common.isEmpty());
    m_contentField->setPlaceholderString(common.isEmpty() ? QString() : placeholderStringWithAttachments(common));
    // The layout run by reloadReminderTimeView came before the icons were shown or hidden, so the
    // positions are worked out again here.
    layoutSubviews();
    update();
}

void QNRightCellCollapseView::reloadReminderTimeView()
{
    if (m_item && m_item->hasRemindOrDueTime()) {
        m_reminderTimeView->setEnable(m_editable);
        m_reminderTimeView->setStrTimeIsOverdue(m_item->strDueTime(), m_item->isOverdue());
        m_reminderTimeView->show();
        m_reminderTimeView->update();
    } else {
        m_reminderTimeView->hide();
    }
    layoutSubviews();
}

void QNRightCellCollapseView::reloadAttachmentView()
{
    if (!m_item)
        return;
    const auto common = m_item->commonAttachs();
    m_contentField->setPlaceholderString(common.isEmpty() ? QString() : placeholderStringWithAttachments(common));
    m_attachImageView->setVisible(!common.isEmpty());
    layoutSubviews();
}

void QNRightCellCollapseView::configCompleteOrNot()
{
    m_markButton->setEnabled(m_editable);
    const bool finished = m_item && m_item->quipnote()->is_completed();
    m_contentField->setFinishedLook(finished);
    m_markButton->setState(finished ? 1 : 0);
}

void QNRightCellCollapseView::configFinishStateOnDraggingImage()
{
    if (m_item && m_item->quipnote()->is_completed()) {
        m_contentField->setFinishedLook(true);
        m_markButton->setState(1);
    }
}

void QNRightCellCollapseView::markButtonAction(QObject *)
{
    auto *cell = cellView();
    if (m_item && cell)
        cell->reportFinishClick(m_item);
    // Sets the box from the note's own state, whatever the click did to its look, even when there
    // was no cell to report to.
    configCompleteOrNot();
}

// Left edge of the leftmost visible part, tested in the reverse of the order in which
// layoutSubviews places them. It reads their current positions, so they must be placed first.
// isHidden() is used because it does not depend on the parent being on screen.
double QNRightCellCollapseView::rightViewLeftX() const
{
    if (!m_attachImageView->isHidden())
        return m_attachImageView->x();
    if (!m_voiceImageView->isHidden())
        return m_voiceImageView->x();
    if (!m_reminderTimeView->isHidden())
        return m_reminderTimeView->x();
    return width() - 30;
}

void QNRightCellCollapseView::layoutSubviews()
{
    const int t = topMargin();
    const int b = bottomMargin();
    const int w = width();
    const int inner = int(height() - t - b);
    m_bgView->setMarginTop(t);
    m_bgView->setMarginBottom(b);
    // Half of the 44 points that heightWithItemRow leaves between the margins, which makes the
    // bubble's ends full half circles.
    m_bgView->setBorderRadius(22);
    m_bgView->setBorderAlphaValue(0.2f);
    m_bgView->setPopMarginSide(10);
    m_bgView->setGeometry(rect());
    m_markButton->setGeometry(24, int((inner - 16) / 2 + t), 16, 16);
    // `cursor` is the right edge for the next part. At width 400 with both icons and no chip it
    // starts at 373, the voice icon gets x 355, the attachment icon 352 - 18 = 334, and the text
    // field runs from 49 for 334 - 49 - 40 = 245.
    int cursor = int(w - 27);
    if (!m_reminderTimeView->isHidden()) {
        const int chipWidth = int(m_reminderTimeView->viewWidth());
        const int x = cursor - chipWidth;
        m_reminderTimeView->setGeometry(x, int((inner - 22) / 2 + t), chipWidth, 22);
        cursor = x - 10;
    }
    if (!m_voiceImageView->isHidden()) {
        const int x = cursor - 18;
        m_voiceImageView->setGeometry(x, int((inner - 18) / 2 + t), 18, 18);
        cursor = x - 3;
    }
    if (!m_attachImageView->isHidden())
        m_attachImageView->setGeometry(cursor - 18, int(inner - 18) / 2 + t, 18, 18);
    const int x = m_markButton->geometry().right() + 1 + 9;
    m_contentField->setGeometry(x, int(t + (inner - 20) / 2), int(rightViewLeftX()) - x - 40, 20);
}

QWidget *QNRightCellCollapseView::hitTest(const QPoint &point)
{
    if (isHidden())
        return nullptr;
    // The parts lie on top of the card, so they are tried before it. A press on the text or
    // attachment icon yields the face itself, one outside the card null.
    if (m_markButton->geometry().contains(point))
        return m_markButton;
    if (!m_reminderTimeView->isHidden() && m_reminderTimeView->geometry().contains(point))
        return m_reminderTimeView;
    if (!m_voiceImageView->isHidden() && m_voiceImageView->geometry().contains(point))
        return m_voiceImageView;
    if (m_bgView->hitTest(m_bgView->mapFrom(this, point)))
        return this;
    return nullptr;
}

void QNRightCellCollapseView::resizeEvent(QResizeEvent *event)
{
    QNRightCellContainerView::resizeEvent(event);
    layoutSubviews();
}
