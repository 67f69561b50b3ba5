#pragma once
// The main window's menu bar, where the application's commands live:
//   Tandemo  Preferences… (Ctrl+,), Launch at Login (the "launchAtLogin"
//            setting, checked while on), Quit (the desktop's quit key; the
//            quit steps run as for any quit)
//   File     New Folder (Ctrl+Shift+N, "newfolderMenuAction"), Delete
//            (Ctrl+Backspace, "deleteCommand"); a page may add and remove
//            items here while it is shown (the notes page does)
//   Edit     Copy, Paste, Delete, Select All (the desktop's standard keys)
//   Window   Bring Tandemo to Front
//   Help     Tandemo Help (the help key), Quick Guide, Show Log, Send
//            Feedback, Check for Updates…, About Tandemo
// Show Log (tag 77) and Quick Guide (tag 78) are shown only while Alt is held
// as the Help menu opens (the application delegate's hidden Help items).
//
// The Edit commands go to the page in front through the page base's own
// commands and are enabled by its validation: a page that lacks a command,
// or whose validation refuses it (Delete with nothing selected), does
// nothing; no list's or grid's own key handling runs behind the menu's back.
// Copy on a page without a copy of its own runs the page's Ctrl+C command
// (the file, photo, video and music pages export the selection), enabled
// by that command's validation, so the key does what the page says.
// While a text field has the focus, the keys stay the field's, and the menu's
// commands act on the field.
//
// The File menu's items have no target: each names a member in its
// "zvAction" property (TDHostServices) and goes along the focus chain (the
// focused widget and its ancestors, each followed by the controller its
// "viewController" property names, then the page in front, the window, its
// controller and the application delegate) to the first object with an
// invokable member of that name taking the item; that object's validation
// (the page base's, or an invokable `bool validateMenuItem(QAction *)`)
// enables it, and a key acts only while it does. Items a page adds to the
// menu travel the same way.
//
// Every title goes through the string tables. Main thread.

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QObject>
#include <QPointer>

class AppDelegate;
class QWidget;
class TDMasterWindow;
class TDMasterWindowController;
class ZVRightViewController;

class TDMainMenu : public QObject
{
    Q_OBJECT
public:
    // Builds the menu bar on the controller's window; owned by that window.
    TDMainMenu(AppDelegate *delegate, TDMasterWindowController *controller);

    QMenuBar *menuBar() const { return m_menuBar; }
    QMenu *applicationMenu() const { return m_applicationMenu; }
    QMenu *fileMenu() const { return m_fileMenu; }
    QMenu *editMenu() const { return m_editMenu; }
    QMenu *windowMenu() const { return m_windowMenu; }
    QMenu *helpMenu() const { return m_helpMenu; }
    // The item of a command by its object name ("menuPreferences", "menuCopy" …).
    QAction *action(const QString &name) const;

    // Enables each Edit command as the page in front (or the focused text
    // field) would take it now.
    void validateEditCommands();
    // Runs an Edit command where it belongs: in the focused text field, else
    // on the page in front; answers whether anything ran.
    bool performEditCommand(QAction *command);

    // The objects a target-less item visits, in order.
    QList<QObject *> focusChain() const;
    // The first object of the focus chain with a member for the item's action.
    QObject *targetForItem(const QAction *item) const;
    // Whether the item's target would take it now.
    bool validateTargetlessItem(QAction *item) const;
    // Sends a target-less item to its target when validation enables it;
    // answers whether it was sent.
    bool performTargetlessItem(QAction *item);

private:
    QAction *addItem(QMenu *menu, const QString &name, const QString &titleKey, const QKeySequence &keys);
    QAction *addEditItem(const QString &name, const QString &titleKey, const QByteArray &command,
                         const QKeySequence &keys);
    QAction *quitItem(TDMasterWindow *window);
    ZVRightViewController *pageInFront() const;
    // The text field that has the focus in the main window, if any.
    QWidget *focusedTextField() const;
    static bool textFieldAnswers(QWidget *field, const QByteArray &command);
    static void runInTextField(QWidget *field, const QByteArray &command);

    QPointer<AppDelegate> m_delegate;
    QPointer<TDMasterWindowController> m_controller;
    QPointer<QMenuBar> m_menuBar;
    QPointer<QMenu> m_applicationMenu;
    QPointer<QMenu> m_fileMenu;
    QPointer<QMenu> m_editMenu;
    QPointer<QMenu> m_windowMenu;
    QPointer<QMenu> m_helpMenu;
    QList<QPointer<QAction>> m_editCommands;
};
