#pragma once
// The notes page's root view. It points back at its controller (also as the
// "viewController" property, so the host's focus chain visits the controller
// right after this view) and tells it when it enters a window (the page's
// menu items go in) and when it leaves its superview (they come out again).

#include <QPointer>
#include <QWidget>

class QNMainViewController;

class QNMainBaseView : public QWidget
{
    Q_OBJECT
public:
    explicit QNMainBaseView(QWidget *parent = nullptr);

    QNMainViewController *viewController() const;
    void setViewController(QNMainViewController *controller);

protected:
    bool event(QEvent *event) override;

private:
    QPointer<QNMainViewController> m_viewController;
};
