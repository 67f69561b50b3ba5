#pragma once
// One note row of the note table. It holds both faces of the note, the
// one-line bubble (made with the cell) and the expanded editor (made the
// first time the row is expanded, then kept), and shows the one its row
// model asks for. It reports the user's actions to the note list through the
// two delegate interfaces. Widget coordinates (y down).

#include "views/QNRightCellExpandViewDelegate.h"
#include "views/QNRightCellViewDelegete.h"
#include "views/QNRightTableViewCellItem.h"

#include <QImage>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <type_traits>

class QNRightCellBgView;
class QNRightCellCollapseView;
class QNRightCellContainerView;
class QNRightCellExpandView;

class QNRightCellView : public QWidget
{
    Q_OBJECT
public:
    explicit QNRightCellView(QWidget *parent = nullptr);

    // The note list; it implements both interfaces and outlives its cells.
    // A list that wires the faces' parts (the attachment strip, the reminder
    // chip) has each face handed to its setUpAttachmentsOnCellFace once, the
    // expanded face when it is made.
    template <typename Delegate>
    void setDelegate(Delegate *delegate)
    {
        m_cellDelegate = delegate;
        m_expandDelegate = delegate;
        if constexpr (std::is_base_of_v<QObject, Delegate> && requires(Delegate * d, QNRightCellContainerView * face) {
                          d->setUpAttachmentsOnCellFace(face);
                      }) {
            QPointer<Delegate> owner(delegate);
            setFaceSetUp([owner](QNRightCellContainerView *face) {
                if (owner)
                    owner->setUpAttachmentsOnCellFace(face);
            });
        }
    }
    void setFaceSetUp(std::function<void(QNRightCellContainerView *)> setUp);
    QNRightCellViewDelegete *cellDelegate() const { return m_cellDelegate; }
    QNRightCellExpandViewDelegate *expandDelegate() const { return m_expandDelegate; }

    QNRightCellCollapseView *collapseContainer() const { return m_collapseContainer; }
    QNRightCellExpandView *expandContainer() const { return m_expandContainer; }
    QNRightCellExpandView *ensureExpandContainer();
    QNRightTableViewCellItemPtr currentItem() const { return m_currentItem; }
    qint64 row() const { return m_row; }
    void setRow(qint64 row) { m_row = row; }

    // Shows the row model in the face it asks for (editable NO in the trash).
    void setContentWithItemEditable(const QNRightTableViewCellItemPtr &item, bool editable);
    // Whether the row holding this cell is selected.
    bool isSelected() const;
    // The part of the cell a press at a point (cell coordinates) lands on.
    QWidget *hitTest(const QPoint &point);

    static double heightWithItemRow(const QNRightTableViewCellItemPtr &item, qint64 row);
    static double heightWithItemRowTableWidthAboveItemBelowItem(const QNRightTableViewCellItemPtr &item, qint64 row,
                                                                double tableWidth,
                                                                const QNRightTableViewCellItemPtr &above,
                                                                const QNRightTableViewCellItemPtr &below);

    // A picture of the bubble for a drag: the collapsed bubble's card, or the
    // whole expanded cell with everything outside the rounded card clear.
    QImage draggingCaptureImage();

    // Reports from the faces, passed on to the delegates.
    void rightCellBgViewDropDidEndWithFiles(QNRightCellBgView *bgView, const QList<QUrl> &files);
    void reportFinishClick(const QNRightTableViewCellItemPtr &item);
    void reportHeightChanged(const QNRightTableViewCellItemPtr &item);
    void reportEditingStarted();
    void reportEditingEnded();
    void reportColorChanged(qint64 colorType);
    void reportCollapseAction();
    void reportDeleteRemindDate();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QNRightCellViewDelegete *m_cellDelegate = nullptr;
    QNRightCellExpandViewDelegate *m_expandDelegate = nullptr;
    QNRightCellCollapseView *m_collapseContainer = nullptr;
    QNRightCellExpandView *m_expandContainer = nullptr;
    std::function<void(QNRightCellContainerView *)> m_faceSetUp;
    QNRightTableViewCellItemPtr m_currentItem;
    qint64 m_row = 0;
};
