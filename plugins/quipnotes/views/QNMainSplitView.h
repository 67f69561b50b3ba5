#pragma once
// The notes page's split view: the left list and the note pane side by side
// with a one-point divider between them, drawn in the split line colour. It
// never takes the focus and its divider cannot be dragged; its delegate lays
// the two panes out on every resize.

#include <QPointer>
#include <QSize>
#include <QWidget>

class QNMainSplitView;

class QNMainSplitViewDelegate
{
public:
    virtual ~QNMainSplitViewDelegate() = default;
    // Lays out the panes (the split view's subviews) after a resize.
    virtual void splitViewResizeSubviewsWithOldSize(QNMainSplitView *splitView, const QSize &oldSize) = 0;
};

class QNMainSplitView : public QWidget
{
    Q_OBJECT
public:
    explicit QNMainSplitView(QWidget *parent = nullptr);

    static constexpr qreal dividerThickness() { return 1.0; }
    QNMainSplitViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(QNMainSplitViewDelegate *delegate) { m_delegate = delegate; }
    // The panes in the order they were added (left first).
    QList<QWidget *> panes() const { return m_panes; }
    void addPane(QWidget *pane);
    // The divider's rectangle: right of the first pane, one point wide.
    QRect dividerRect() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QNMainSplitViewDelegate *m_delegate = nullptr;
    QList<QWidget *> m_panes;
};
