#pragma once
// The root view of every content page: a plain widget that notes in the log
// when it is taken out of its parent, which is how the window's page
// switching can be followed in a log, and tells its page when its size
// changed, so the bars and the content follow it as views with resizing
// rules would.

#include <QWidget>

class ZVRightView : public QWidget
{
    Q_OBJECT
public:
    explicit ZVRightView(QWidget *parent = nullptr);

Q_SIGNALS:
    void resized();

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_lastParent = nullptr;
};
