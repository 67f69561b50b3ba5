#pragma once
// The main window: a 44-point title bar of its own above the content view.
// The title bar is the container into which the shown page puts its toolbar;
// it is drawn with a grey gradient that is lighter while the window is not
// the active one, a hairline along its bottom and a hairline at x = 207 that
// continues the sidebar's edge. The window manager keeps its own frame and
// buttons; the custom bar sits at the top of the client area.
//
// The window starts at 1036 x 687 and never goes below it, except on a screen
// whose available area is smaller (a small screen, or large scaling): there
// fitToScreen() opens it at the available size, fully on that screen. A zoom
// request without a sender does nothing. Closing the window only hides it
// (the controller's closeThisWindow), so the application keeps running.
// Main thread.

#include <QMainWindow>
#include <QPointer>
#include <functional>

class QScreen;

class TDMasterWindow : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr int TitleBarHeight = 44;
    static constexpr int SidebarEdgeX = 207;
    static constexpr int MinimumWidth = 1036;
    static constexpr int MinimumHeight = 687;

    explicit TDMasterWindow(QWidget *parent = nullptr);
    ~TDMasterWindow() override;

    // The container of the page toolbars (top-left coordinates, 44 high).
    QWidget *titleBarView() const { return m_titleBarView; }
    // Everything under the title bar.
    QWidget *contentView() const { return m_contentView; }
    qreal titleBarHeight() const { return TitleBarHeight; }

    // The size the window opens at where the screen offers `available`:
    // the standard size, cut down to the available size where that is smaller.
    static QSize openingSizeForAvailableSize(const QSize &available);
    // Sizes the window (and its least size) for the screen and centres it
    // there, so that it lies fully inside the screen's available area.
    void fitToScreen(const QScreen *screen);

    // Toggles the zoomed state only when asked by someone.
    void performZoom(QObject *sender);
    // Run instead of closing the window; when unset the window just hides.
    void setCloseHandler(std::function<void()> handler) { m_closeHandler = std::move(handler); }

    // Draws the title bar's background; `isMain` picks the active colours.
    static void drawTitleBar(QPainter &painter, const QRectF &rect, bool isMain);

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void layoutParts();

    QPointer<QWidget> m_root;
    QPointer<QWidget> m_titleBarView;
    QPointer<QWidget> m_contentView;
    std::function<void()> m_closeHandler;
};
