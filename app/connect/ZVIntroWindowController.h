#pragma once
// The connect-a-phone page in a window of its own (1035 x 685, titled "Zorvia
// File Manager"). Nothing in the application opens it today; the main
// window shows the same page. When the controller goes it posts
// "AppDidEnterMainControllerNotification", which drops the trust page's
// blocks. Closing the window leaves the application running. Main thread.

#include <QObject>
#include <QPointer>

class ZVIntroViewController;
class ZVIntroWindow;

class ZVIntroWindowController : public QObject
{
    Q_OBJECT
public:
    explicit ZVIntroWindowController(QObject *parent = nullptr);
    ~ZVIntroWindowController() override;

    ZVIntroWindow *window() const { return m_window; }
    ZVIntroViewController *viewController() const { return m_viewController; }

    void showIntroWindow();
    void closeIntroWindow();
    void loadDevice(QObject *device);

private:
    QPointer<ZVIntroWindow> m_window;
    QPointer<ZVIntroViewController> m_viewController;
};
