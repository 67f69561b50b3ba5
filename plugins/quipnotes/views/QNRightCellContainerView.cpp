/*
 * Builds the widgets both faces share and keeps the bubble's selected look in step with the cell.
 * The selection is not stored here: it is asked from the parent cell whenever content is set or
 * the face is shown, so a face without a cell counts as unselected.
 */
#include "views/QNRightCellContainerView.h"

#include "QNBundle.h"
#include "Views/Buttons/ZVCheckboxButton.h"
#include "attach/QNReminderTimeView.h"
#include "views/QNRightCellBgView.h"
#include "views/QNRightCellView.h"

QNRightCellContainerView::QNRightCellContainerView(QWidget *parent) : ZVCustomDrawBGView(parent)
{
    // Made first so that it lies beneath the box, the chip and whatever a face adds later.
    m_bgView = new QNRightCellBgView(this);
    m_markButton = new ZVCheckboxButton(this);
    m_markButton->setGeometry(0, 0, 0, 0);
    m_markButton->setTarget(this);
    // Given by name, so renaming the method means changing this string too; being virtual, it runs
    // the face's own override.
    m_markButton->setAction("markButtonAction");
    m_reminderTimeView = new QNReminderTimeView(this);
    m_reminderTimeView->hide();
}

QNRightCellView *QNRightCellContainerView::cellView() const
{
    return qobject_cast<QNRightCellView *>(parentWidget());
}

bool QNRightCellContainerView::isSelected() const
{
    auto *cell = cellView();
    return cell && cell->isSelected();
}

void QNRightCellContainerView::refreshSelection()
{
    m_bgView->setIsSelected(isSelected());
}

void QNRightCellContainerView::setContentWithItemEditable(const QNRightTableViewCellItemPtr &item, bool editable)
{
    m_item = item;
    m_editable = editable;
    m_bgView->setBorderRadius(item && item->isExpanded() ? 10 : 22);
    refreshSelection();
}

QString QNRightCellContainerView::placeholderStringWithAttachments(const QList<QNAttachModelPtr> &attachments)
{
    bool allImages = true;
    for (const auto &attach : attachments) {
        // A null entry counts as a non-image but is still included in the number shown.
        if (!attach || !attach->isImageType())
            allImages = false;
    }
    const QString format = QNLocalized(allImages ? QStringLiteral("%ld 个图片附件") : QStringLiteral("%ld 个附件"));
    QString text = format;
    text.replace(QStringLiteral("%ld"), QString::number(attachments.size()));
    return text;
}

void QNRightCellContainerView::markButtonAction(QObject *) {}

QWidget *QNRightCellContainerView::hitTest(const QPoint &)
{
    return nullptr;
}

void QNRightCellContainerView::showEvent(QShowEvent *event)
{
    ZVCustomDrawBGView::showEvent(event);
    refreshSelection();
}
