#pragma once
// The root view of every content page: a plain widget that notes in the log
// when it is taken out of its parent, which is how the window's page
// switching can be followed in a log.

#include <QWidget>

class ZVRightView : public QWidget
{
    Q_OBJECT
public:
    explicit ZVRightView(QWidget *parent = nullptr);

protected:
    bool event(QEvent *event) override;

private:
    QWidget *m_lastParent = nullptr;
};
