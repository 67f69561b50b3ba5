/*
 * Hosts the collapsed and the expanded face of a note row and shows one of them, depending on the
 * item it is given. The collapsed face exists from the start, the expanded one only after the
 * first expanded item, so m_expandContainer can be null. Hit tests and drag images go to the face
 * that is showing. The faces send user actions up through the report methods, which forward them
 * to one of two delegates and do nothing while that delegate is not set.
 */
#include "views/QNRightCellView.h"

#include "views/QNRightCellBgView.h"
#include "views/QNRightCellCollapseView.h"
#include "views/QNRightCellExpandView.h"
#include "views/QNTableRowView.h"
#include "views/QNTableView.h"

#include <QApplication>

#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

QNRightCellView::QNRightCellView(QWidget *parent) : QWidget(parent)
{
    m_collapseContainer = new QNRightCellCollapseView(this);
    m_collapseContainer->setGeometry(rect());
}

QNRightCellExpandView *QNRightCellView::ensureExpandContainer()
{
    if (!m_expandContainer) {
        m_expandContainer = new QNRightCellExpandView(this);
        m_expandContainer->setGeometry(rect());
        // A set-up function given earlier could not reach this face, so it is applied now, once,
        // before any content is loaded.
        if (m_faceSetUp)
            m_faceSetUp(m_expandContainer);
    }
    return m_expandContainer;
}

void QNRightCellView::setFaceSetUp(std::function<void(QNRightCellContainerView *)> setUp)
{
    // Kept for the expanded face, which may not exist yet. Passing an empty function only stops
    // later set-up; faces already set up stay as they are.
    m_faceSetUp = std::move(setUp);
    if (!m_faceSetUp)
        return;
    m_faceSetUp(m_collapseContainer);
    if (m_expandContainer)
        m_faceSetUp(m_expandContainer);
}

// A null item goes to the collapsed face. Each switch hides one face and shows the other, and only
// the face on show is filled, so the hidden one may hold old content.
void QNRightCellView::setContentWithItemEditable(const QNRightTableViewCellItemPtr &item, bool editable)
{
    m_currentItem = item;
    if (item && item->isExpanded()) {
        auto *expand = ensureExpandContainer();
        m_collapseContainer->hide();
        expand->show();
        expand->setContentWithItemEditable(item, editable);
    } else {
        m_collapseContainer->show();
        if (m_expandContainer) {
            // The table takes the keyboard from a closing editor, so no other editor gets it.
            if (m_expandContainer->isAncestorOf(QApplication::focusWidget())) {
                // Has to happen before the hide below, because Qt hands the focus of a hidden
                // widget to the next one in the focus chain. The nearest table among the parents
                // gets it; with no table found, the focus is left to Qt.
                for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
                    if (qobject_cast<QNTableView *>(w)) {
                        w->setFocus(Qt::OtherFocusReason);
                        break;
                    }
                }
            }
            m_expandContainer->hide();
        }
        m_collapseContainer->setContentWithItemEditable(item, editable);
    }
}

// The selection is kept by the row view that holds this cell; under any other parent the answer is
// false.
bool QNRightCellView::isSelected() const
{
    auto *rowView = qobject_cast<QNTableRowView *>(parentWidget());
    return rowView && rowView->isSelected();
}

QWidget *QNRightCellView::hitTest(const QPoint &point)
{
    if (m_expandContainer && !m_expandContainer->isHidden())
        return m_expandContainer->hitTest(m_expandContainer->mapFrom(this, point));
    return m_collapseContainer->hitTest(m_collapseContainer->mapFrom(this, point));
}

double QNRightCellView::heightWithItemRow(const QNRightTableViewCellItemPtr &item, qint64 row)
{
    return QNRightCellCollapseView::heightWithItemRow(item, row);
}

double QNRightCellView::heightWithItemRowTableWidthAboveItemBelowItem(const QNRightTableViewCellItemPtr &item,
                                                                      qint64 row, double tableWidth,
                                                                      const QNRightTableViewCellItemPtr &above,
                                                                      const QNRightTableViewCellItemPtr &below)
{
    return QNRightCellExpandView::heightWithItemRowTableWidthAboveItemBelowItem(item, row, tableWidth, above, below);
}

// A collapsed note is cut down to its bubble, while an expanded one is captured at full cell size
// and clipped to the rounded selection outline.
QImage QNRightCellView::draggingCaptureImage()
{
    const bool expanded = m_expandContainer && !m_expandContainer->isHidden();
    QNRightCellBgView *bg = expanded ? m_expandContainer->bgView() : m_collapseContainer->bgView();
    const QRectF clip = expanded ? bg->selectBgRect() : bg->bgRect();
    // The outline's corner is 4 wider than the bubble's own: for the expanded radius of 12 it is
    // 16.
    const double radius = expanded ? bg->borderRadius() + 4 : 0;
    const QRect capture = expanded ? rect() : clip.toAlignedRect();
    // Sized in device pixels: at a ratio of 2, a 300 by 80 capture becomes 600 by 160. With the
    // ratio also set on the image, the painting below can stay in widget coordinates.
    QImage shot(capture.size() * devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
    shot.setDevicePixelRatio(devicePixelRatioF());
    shot.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is returned.
        QPainter painter(&shot);
        QPainterPath path;
        // Moves the clip from cell coordinates to those of the image: a bubble at (10, 5) starts
        // at (0, 0) in the shot.
        const QRectF clipInShot = clip.translated(-capture.topLeft());
        if (radius > 0)
            path.addRoundedRect(clipInShot, radius, radius);
        else
            path.addRect(clipInShot);
        painter.setClipPath(path);
        render(&painter, QPoint(), QRegion(capture));
    }
    return shot;
}

void QNRightCellView::rightCellBgViewDropDidEndWithFiles(QNRightCellBgView *, const QList<QUrl> &files)
{
    if (m_cellDelegate)
        m_cellDelegate->rightCellViewDidDropAttachments(this, files);
}

// The note's state before the click picks the call: a completed note is to be reopened, an open
// one to be finished. The note is not changed here, so the delegate has to do it.
void QNRightCellView::reportFinishClick(const QNRightTableViewCellItemPtr &item)
{
    if (!m_cellDelegate || !item)
        return;
    if (item->quipnote()->is_completed())
        m_cellDelegate->rightCellViewWillUnFinishWithItem(this, item);
    else
        m_cellDelegate->rightCellViewWillFinishWithItem(this, item);
}

void QNRightCellView::reportHeightChanged(const QNRightTableViewCellItemPtr &item)
{
    if (m_expandDelegate)
        m_expandDelegate->rightExpandCellHeightDidChangedWithItem(this, item);
}

void QNRightCellView::reportEditingStarted()
{
    if (m_expandDelegate)
        m_expandDelegate->rightExpandCellTextDidEnterEditingState(this);
}

void QNRightCellView::reportEditingEnded()
{
    if (m_expandDelegate)
        m_expandDelegate->rightExpandCellTextDidEndEditing(this);
}

void QNRightCellView::reportColorChanged(qint64 colorType)
{
    if (m_expandDelegate)
        m_expandDelegate->rightExpandCellColorTypeDidChanged(this, colorType);
}

void QNRightCellView::reportCollapseAction()
{
    if (m_expandDelegate)
        m_expandDelegate->rightExpandCellCollapseAction(this);
}

void QNRightCellView::reportDeleteRemindDate()
{
    if (m_expandDelegate)
        m_expandDelegate->rightExpandCellDidDeleteRemindDate(this);
}

void QNRightCellView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Both faces are resized, the hidden one too, so that a later switch shows it at the right
    // size.
    m_collapseContainer->setGeometry(rect());
    if (m_expandContainer)
        m_expandContainer->setGeometry(rect());
}
