#pragma once
// What the two faces of a note cell share (the one-line bubble and the
// expanded editor): the coloured bubble, the finished check box, the reminder
// chip and the selected look, which follows the row's selection. Both fill
// their cell; widget coordinates (y down).

#include "Views/ZVCustomDrawBGView.h"
#include "core/QNAttachModel.h"
#include "views/QNRightTableViewCellItem.h"

class QNReminderTimeView;
class QNRightCellBgView;
class QNRightCellView;
class ZVCheckboxButton;

class QNRightCellContainerView : public ZVCustomDrawBGView
{
    Q_OBJECT
public:
    explicit QNRightCellContainerView(QWidget *parent = nullptr);

    QNRightCellBgView *bgView() const { return m_bgView; }
    ZVCheckboxButton *markButton() const { return m_markButton; }
    // The reminder chip: made with the face, shown while the note has a date.
    QNReminderTimeView *reminderTimeView() const { return m_reminderTimeView; }

    QNRightCellView *cellView() const;
    bool isSelected() const;
    // Radius 10 expanded, 22 collapsed, and the selected look; faces call it first.
    virtual void setContentWithItemEditable(const QNRightTableViewCellItemPtr &item, bool editable);
    // Copies the row's selection to the bubble.
    void refreshSelection();

    // "%ld 个附件", or "%ld 个图片附件" when every attachment is an image.
    static QString placeholderStringWithAttachments(const QList<QNAttachModelPtr> &attachments);

    Q_INVOKABLE virtual void markButtonAction(QObject *sender);
    virtual void reloadReminderTimeView() {}
    virtual void reloadAttachmentView() {}
    virtual void configFinishStateOnDraggingImage() {}
    // The part of the face a press lands on (face coordinates); null: none.
    virtual QWidget *hitTest(const QPoint &point);

protected:
    void showEvent(QShowEvent *event) override;

    QNRightCellBgView *m_bgView = nullptr;
    ZVCheckboxButton *m_markButton = nullptr;
    QNReminderTimeView *m_reminderTimeView = nullptr;
    QNRightTableViewCellItemPtr m_item;
    bool m_editable = true;
};
