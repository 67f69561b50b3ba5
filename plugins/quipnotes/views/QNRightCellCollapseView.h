#pragma once
// The one-line bubble of a collapsed note: the finished box at the left, the
// first line of the text (a text of several lines ends with "..."), and at
// the right the voice icon and the attachment icon when the note has them.
// Rows are 65 points high in the first row and 58 in any other.

#include "views/QNRightCellContainerView.h"

class QLabel;
class QNRightCollapseVoiceImageView;
class QNTextField;

class QNRightCellCollapseView : public QNRightCellContainerView
{
    Q_OBJECT
public:
    explicit QNRightCellCollapseView(QWidget *parent = nullptr);

    bool editable() const { return m_editable; }
    QNTextField *contentField() const { return m_contentField; }
    QNRightCollapseVoiceImageView *voiceImageView() const { return m_voiceImageView; }
    QLabel *attachImageView() const { return m_attachImageView; }

    void setContentWithItemEditable(const QNRightTableViewCellItemPtr &item, bool editable) override;
    void reloadReminderTimeView() override;
    void reloadAttachmentView() override;
    void markButtonAction(QObject *sender) override;
    void configCompleteOrNot();
    void configFinishStateOnDraggingImage() override;
    QWidget *hitTest(const QPoint &point) override;

    // The first line of a note's text as the bubble shows it.
    static QString collapsedLine(const QString &text);
    static int topMarginAtRow(qint64 row) { return row == 0 ? 14 : 7; }
    static int bottomMargin() { return 7; }
    static double heightWithItemRow(const QNRightTableViewCellItemPtr &item, qint64 row);
    int topMargin() const;
    double rightViewLeftX() const;
    void layoutSubviews();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QNTextField *m_contentField = nullptr;
    QNRightCollapseVoiceImageView *m_voiceImageView = nullptr;
    QLabel *m_attachImageView = nullptr;
};
