#pragma once
// The reminder chip of a note cell: a clock icon and the note's due-time
// text. In a collapsed cell (its parent is a "QNRightCellCollapseView") the
// text follows the icon; in the expanded editor a thin divider separates
// them and the chip is wider by expandedVerticalLineGapMargin. A click on an
// enabled chip calls its action with the chip. Until the note pane's
// bordered base view lands, the chip keeps its own enabled and pressed state.

#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <functional>

class QNReminderTimeView : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kLeftMargin = 2;
    static constexpr double kRightMargin = 4;
    static constexpr double kExpandedVerticalLineGapMargin = 12;
    static constexpr double kIconSize = 18;

    explicit QNReminderTimeView(QWidget *parent = nullptr);

    static double leftMargin() { return kLeftMargin; }
    static double rightMargin() { return kRightMargin; }
    static double expandedVerticalLineGapMargin() { return kExpandedVerticalLineGapMargin; }

    bool enable() const { return m_enable; }
    void setEnable(bool enable);
    bool mouseDownOnButton() const { return m_mouseDownOnButton; }

    void setStrTimeIsOverdue(const QString &text, bool isOverdue);
    QString strTime() const { return m_strTime; }
    void setStrTime(const QString &text) { setStrTimeIsOverdue(text, m_isOverdue); }
    bool isOverdue() const { return m_isOverdue; }
    QLabel *textField() const { return m_textField; }

    // Whether the chip sits in a collapsed cell.
    bool isInCollapsedCell() const;
    // The width this chip needs, and the width a text needs in either form.
    double viewWidth() const;
    static double viewWidthExpanded(const QString &text, bool expanded);
    // The image drawn for the chip's form and state.
    QString iconName() const;
    QRectF iconRect() const;
    // The divider of the expanded form; empty when none is drawn.
    QRectF dividerRect() const;

    // The click's receiver: called with the chip (a weak target, as any action).
    void setAction(QObject *target, std::function<void(QNReminderTimeView *)> action);
    void buttonAction();
    void layoutTextField();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QLabel *m_textField = nullptr;
    bool m_isOverdue = false;
    bool m_enable = true;
    bool m_mouseDownOnButton = false;
    QString m_strTime;
    QPointer<QObject> m_target;
    std::function<void(QNReminderTimeView *)> m_action;
};
