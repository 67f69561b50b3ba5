#pragma once
// A split view that tells its delegate when the mouse goes down and up on it
// (on a divider), before the usual divider handling runs.

#include <QPointer>
#include <QSplitter>
#include <QSplitterHandle>

class QMouseEvent;

class ZVSplitViewDelegate
{
public:
    virtual ~ZVSplitViewDelegate() = default;
    virtual void splitViewMouseDown(QMouseEvent *event) = 0;
    virtual void splitViewMouseUp(QMouseEvent *event) = 0;
};

class ZVSplitView : public QSplitter
{
    Q_OBJECT
public:
    explicit ZVSplitView(Qt::Orientation orientation = Qt::Horizontal, QWidget *parent = nullptr);

    ZVSplitViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(ZVSplitViewDelegate *delegate) { m_delegate = delegate; } // not owned

    void mouseDown(QMouseEvent *event);
    void mouseUp(QMouseEvent *event);

protected:
    QSplitterHandle *createHandle() override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    ZVSplitViewDelegate *m_delegate = nullptr;
};
