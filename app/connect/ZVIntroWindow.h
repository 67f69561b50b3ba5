#pragma once
// The window of its own in which the connect-a-phone page can be shown
// (ZVIntroWindowController); a plain window. Main thread.

#include <QWidget>

class ZVIntroWindow : public QWidget
{
    Q_OBJECT
public:
    explicit ZVIntroWindow(QWidget *parent = nullptr);

Q_SIGNALS:
    void windowWillClose();

protected:
    void closeEvent(QCloseEvent *event) override;
};
