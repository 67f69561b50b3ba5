#pragma once
// A preferences window made of pages: a toolbar with one item per page, the
// selected page's view at the top of the window, and the window resized to
// each page with its top-left corner fixed. A subclass supplies the pages in
// setupToolbar(), which runs at every showWindow(), so the pages are rebuilt
// each time the window opens. A page's identifier is its label.
//
// The window is a QMainWindow built in code: its toolbar is the bar above the
// content, and frameForView() keeps the toolbar's height on top of the page's.
// Page views stay owned by whoever supplied them; a page that is not shown is
// hidden and parked under the controller, never left as a window of its own.
// Esc and Ctrl+W close the window; the quit key quits the application.

#include <QHash>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class QAbstractAnimation;
class QAction;
class QActionGroup;
class QMainWindow;
#include <QParallelAnimationGroup>
#include <QToolBar>

class VTPrefsWindowController : public QObject
{
    Q_OBJECT
public:
    ~VTPrefsWindowController() override;

    // The process's one preferences controller, of the class that first asked
    // for it; made on the first call and then set up with initToolbar().
    static VTPrefsWindowController *sharedPrefsWindowController();
    // Deletes the shared controller and its window; the next call makes a
    // new one (for tests that share the process).
    static void releaseShared();
    static QString nibName() { return QStringLiteral("Preference"); }

    // Hooks for a subclass: once after creation, and at every showing.
    virtual void initToolbar() {}
    virtual void setupToolbar() {}
    // After a page change.
    virtual void didViewChanged(QWidget *view) { Q_UNUSED(view); }

    // The image is the theme image named like the label.
    void addViewLabel(QWidget *view, const QString &label);
    void addViewLabelImage(QWidget *view, const QString &label, const QIcon &image);

    // Rebuilds the pages and shows the window centred over the main window
    // (the first page shown then centres its size there), on screen and
    // kept above the main window while open.
    virtual void showWindow(QObject *sender = nullptr);
    QMainWindow *window();
    QWidget *contentSubview() const { return m_contentSubview; }
    QToolBar *toolbar() const { return m_toolbar; }

    // Shows a page, reloading it even when it is shown, animated.
    void displayViewForIdentifier(const QString &identifier);
    // Shows a page unless it is already shown.
    void displayViewForIdentifierAnimate(const QString &identifier, bool animate);
    // Shows the first page without animation.
    void displayViewForDefaultIdentifierAnimate(bool animate);
    void displayViewForIdentifierForceReloadAnimate(const QString &identifier, bool forceReload, bool animate);
    // The action of every toolbar item.
    void toggleActivePreferenceView(QAction *toolbarItem);
    // Re-fits the window to a page whose size changed.
    void refreshFrameForView(QWidget *view);
    // The window geometry that fits the view with the top-left corner kept,
    // never narrower than the toolbar with all its items.
    QRect frameForView(QWidget *view);
    // The width that shows every toolbar item.
    int minimumWidth() const;
    void crossFadeViewWithView(QWidget *oldView, QWidget *newView);
    void animationDidEnd(QAbstractAnimation *animation);
    // Usage event of a page change.
    void addLogEvent(const QString &identifier);

    bool crossFade() const { return m_crossFade; }
    void setCrossFade(bool on) { m_crossFade = on; }
    bool shiftSlowsAnimation() const { return m_shiftSlowsAnimation; }
    void setShiftSlowsAnimation(bool on) { m_shiftSlowsAnimation = on; }
    bool isAnimating() const;
    // The running or last cross-fade, null before the first.
    QAbstractAnimation *viewAnimation() const;

    QStringList toolbarIdentifiers() const { return m_toolbarIdentifiers; }
    QWidget *toolbarViewForIdentifier(const QString &identifier) const { return m_toolbarViews.value(identifier); }
    QAction *toolbarItemForIdentifier(const QString &identifier) const { return m_toolbarItems.value(identifier); }
    // The page shown (the last page view of the container).
    QWidget *currentView() const;
    QString selectedIdentifier() const;

    // The quit key of the window: triggers the application's Quit item (the
    // action of another window with the quit menu role), else ends the loop.
    void quitApplication();

    // The window the preferences are placed over; by default the first
    // visible top-level main window of the application other than this one.
    virtual QWidget *applicationMainWindow() const;

protected:
    VTPrefsWindowController();
    // Keeps the first controller made through it as the shared one.
    static VTPrefsWindowController *sharedInstance(const std::function<VTPrefsWindowController *()> &make);

private:
    void windowDidLoad();
    void clearPages();
    void detachView(QWidget *view);
    void placeAtTop(QWidget *view);
    // frameForView() placed: over the main window for the first page of a
    // showing, and on screen.
    QRect placedFrame(QWidget *view);

    QStringList m_toolbarIdentifiers;
    QHash<QString, QPointer<QWidget>> m_toolbarViews;
    QHash<QString, QAction *> m_toolbarItems;
    bool m_crossFade = true;
    bool m_shiftSlowsAnimation = false;
    std::unique_ptr<QMainWindow> m_window;
    QPointer<QWidget> m_contentSubview;
    QPointer<QToolBar> m_toolbar;
    QActionGroup *m_actionGroup = nullptr;
    // Subviews of the container in their order; the last one is shown.
    QList<QPointer<QWidget>> m_subviews;
    // Pages not shown are kept here, hidden.
    std::unique_ptr<QWidget> m_shelf;
    QPointer<QParallelAnimationGroup> m_viewAnimation;
    bool m_placeOverMainWindow = false;
};
