/*
 * Builds the main window's menu bar and finds, for a command, the object that carries it out. Some
 * items call the application delegate directly; File items name a member and search the focus
 * chain for it; Edit items try the focused text field, then the page in front, then that same
 * chain. Validation happens when a menu opens, to grey items out, and again when an item fires,
 * since a shortcut works without opening the menu. The delegate, controller and menus are held by
 * guarded pointers, so handlers test for null at the moment they run.
 */
#include "shell/TDMainMenu.h"

#include "common/TDSettingsKeys.h"
#include "content/ZVRightViewController.h"
#include "platform/Localization.h"
#include "platform/UserDefaults.h"
#include "pluginapi/TDHostServices.h"
#include "shell/AppDelegate.h"
#include "window/TDMasterWindow.h"
#include "window/TDMasterWindowController.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// The two diagnostic items that Alt reveals.
constexpr int ShowLogTag = 77;
constexpr int OpenLogFolderTag = 78;

bool clipboardHasText()
{
    // The clipboard may have no data object to give, so the pointer is tested before it is asked.
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText();
}

} // namespace

// The window becomes the parent, so this object ends with it. Without a controller or a window the
// constructor returns early: the menu pointers stay null and action() finds nothing.
TDMainMenu::TDMainMenu(AppDelegate *delegate, TDMasterWindowController *controller)
    : QObject(controller ? controller->window() : nullptr), m_delegate(delegate), m_controller(controller)
{
    TDMasterWindow *window = controller ? controller->window() : nullptr;
    if (!window)
        return;
    m_menuBar = new QMenuBar(window);
    m_menuBar->setObjectName(QStringLiteral("TDMainMenuBar"));
    window->setMenuBar(m_menuBar);

    // The application's own menu.
    m_applicationMenu = m_menuBar->addMenu(platform::L(QStringLiteral("MenuTitleApplication")));
    QAction *preferences = addItem(m_applicationMenu, QStringLiteral("menuPreferences"),
                                   QStringLiteral("MenuItemPreferences"), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    // An explicit role spares platforms that move items by role from guessing it out of the
    // translated title.
    preferences->setMenuRole(QAction::PreferencesRole);
    connect(preferences, &QAction::triggered, this, [this] {
        if (m_delegate)
            m_delegate->preferenceAction();
    });
    // The choice of the first-launch question, to be changed at any time;
    // the delegate follows the setting (login item and agent) at once.
    QAction *launchAtLogin =
        addItem(m_applicationMenu, QStringLiteral("menuLaunchAtLogin"), QStringLiteral("MenuItemLaunchAtLogin"), {});
    launchAtLogin->setCheckable(true);
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    // Set before the toggled signal is connected, so showing the stored value does not write it
    // back.
    launchAtLogin->setChecked(defaults.boolForKey(TDSettingsKeys::launchAtLogin));
    connect(launchAtLogin, &QAction::toggled, this, [](bool on) {
        platform::UserDefaults &settings = platform::UserDefaults::standard();
        // Breaks the circle between item and setting: a write changes the setting, the change
        // checks the item, and the item's signal then finds the value already equal and stops.
        if (settings.boolForKey(TDSettingsKeys::launchAtLogin) != on) {
            settings.setBoolForKey(on, TDSettingsKeys::launchAtLogin);
            settings.synchronize();
        }
    });
    // The item itself is the connection's context, so the connection ends with it and the captured
    // raw pointer is not used afterwards.
    connect(&defaults, &platform::UserDefaults::valueChanged, launchAtLogin, [launchAtLogin](const QString &key) {
        if (key == TDSettingsKeys::launchAtLogin)
            launchAtLogin->setChecked(platform::UserDefaults::standard().boolForKey(key));
    });
    m_applicationMenu->addSeparator();
    // Has to find the window's own actions as they are now, so a quit action must be on the window
    // before this menu is built.
    m_applicationMenu->addAction(quitItem(window));

    // File: target-less items that travel the focus chain.
    m_fileMenu = m_menuBar->addMenu(platform::L(QStringLiteral("MenuTitleFile")));
    const auto addFileItem = [this](const QString &name, const QString &titleKey, const QByteArray &action,
                                    const QKeySequence &keys) {
        // No handler is connected here. The item only carries its member name, and the menu-wide
        // handler below sends it on.
        QAction *item = addItem(m_fileMenu, name, titleKey, keys);
        TDHostServices::setMenuItemAction(item, action);
    };
    addFileItem(QStringLiteral("menuNewFolder"), QStringLiteral("NewFolder"), "newfolderMenuAction",
                QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    m_fileMenu->addSeparator();
    addFileItem(QStringLiteral("menuFileDelete"), QStringLiteral("MenuItemFileDelete"), "deleteCommand",
                QKeySequence(Qt::CTRL | Qt::Key_Backspace));
    // Connected to the menu rather than to single items, so items a page adds later are sent on
    // without registering. An item without a member name is left to its own handler.
    connect(m_fileMenu, &QMenu::triggered, this, [this](QAction *item) {
        if (!TDHostServices::menuItemAction(item).isEmpty())
            performTargetlessItem(item);
    });
    connect(m_fileMenu, &QMenu::aboutToShow, this, [this] {
        for (QAction *item : m_fileMenu->actions())
            if (!item->isSeparator() && !TDHostServices::menuItemAction(item).isEmpty())
                item->setEnabled(validateTargetlessItem(item));
    });
    // Closed, the items stay enabled so that their keys reach
    // performTargetlessItem(), which validates at that moment.
    connect(m_fileMenu, &QMenu::aboutToHide, this, [this] {
        // A disabled action ignores its shortcut, so the grey state set while the menu was open
        // must not outlive it.
        for (QAction *item : m_fileMenu->actions())
            item->setEnabled(true);
    });

    // Edit: the page in front's commands.
    m_editMenu = m_menuBar->addMenu(platform::L(QStringLiteral("MenuTitleEdit")));
    addEditItem(QStringLiteral("menuCopy"), QStringLiteral("MenuItemCopy"), "copy", QKeySequence::Copy);
    addEditItem(QStringLiteral("menuPaste"), QStringLiteral("MenuItemPaste"), "paste", QKeySequence::Paste);
    addEditItem(QStringLiteral("menuDelete"), QStringLiteral("MenuItemDelete"), "deleteCommand", QKeySequence::Delete);
    m_editMenu->addSeparator();
    addEditItem(QStringLiteral("menuSelectAll"), QStringLiteral("MenuItemSelectAll"), "selectAll",
                QKeySequence::SelectAll);
    // The items are validated while the menu is open; otherwise they stay
    // enabled so that their keys always reach performEditCommand(), which
    // validates at that moment.
    connect(m_editMenu, &QMenu::aboutToShow, this, &TDMainMenu::validateEditCommands);
    connect(m_editMenu, &QMenu::aboutToHide, this, [this] {
        // The list holds guarded pointers, so an item deleted in the meantime shows up as null and
        // is skipped.
        for (const QPointer<QAction> &command : std::as_const(m_editCommands))
            if (command)
                command->setEnabled(true);
    });

    // Window.
    m_windowMenu = m_menuBar->addMenu(platform::L(QStringLiteral("MenuTitleWindow")));
    QAction *front = addItem(m_windowMenu, QStringLiteral("menuReopen"), QStringLiteral("MenuItemBringToFront"), {});
    connect(front, &QAction::triggered, this, [this] {
        if (m_delegate)
            m_delegate->reopenTandemo();
    });

    // Help, with the two log items that Alt reveals.
    m_helpMenu = m_menuBar->addMenu(platform::L(QStringLiteral("MenuTitleHelp")));
    const auto route = [this](QAction *item, void (AppDelegate::*handler)()) {
        connect(item, &QAction::triggered, this, [this, handler] {
            // The delegate is tested at the click, not when the menu is built. The raw pointer is
            // taken because QPointer offers no operator for calling through a member pointer.
            if (m_delegate)
                (m_delegate.data()->*handler)();
        });
    };
    route(addItem(m_helpMenu, QStringLiteral("menuHelp"), QStringLiteral("MenuItemHelp"), QKeySequence::HelpContents),
          &AppDelegate::helpAction);
    route(addItem(m_helpMenu, QStringLiteral("menuQuickGuide"), QStringLiteral("MenuItemQuickGuide"), {}),
          &AppDelegate::quickguideAction);
    QAction *showLog = addItem(m_helpMenu, QStringLiteral("menuShowLog"), QStringLiteral("MenuItemShowLog"), {});
    showLog->setProperty("tag", ShowLogTag);
    route(showLog, &AppDelegate::checkLogAction);
    QAction *logFolder =
        addItem(m_helpMenu, QStringLiteral("menuOpenLogFolder"), QStringLiteral("MenuItemOpenLogFolder"), {});
    logFolder->setProperty("tag", OpenLogFolderTag);
    route(logFolder, &AppDelegate::openLogFolderAction);
    route(addItem(m_helpMenu, QStringLiteral("menuSendFeedback"), QStringLiteral("MenuItemSendFeedback"), {}),
          &AppDelegate::sendFeedbackAction);
    m_helpMenu->addSeparator();
    route(addItem(m_helpMenu, QStringLiteral("menuCheckForUpdates"), QStringLiteral("MenuItemCheckForUpdates"), {}),
          &AppDelegate::checkForUpdate);
    QAction *about = addItem(m_helpMenu, QStringLiteral("menuAbout"), QStringLiteral("MenuItemAbout"), {});
    about->setMenuRole(QAction::AboutRole);
    route(about, &AppDelegate::aboutAction);
    if (m_delegate)
        m_delegate->setHelpMenu(m_helpMenu);
    // Puts the Alt-only items into their hidden starting state; this has to come after they were
    // added and tagged.
    AppDelegate::showHiddenHelpItems(m_helpMenu, false);
}

// The menu owns the new action. The object name is what action() searches by, and an empty key
// sequence means no shortcut is set.
QAction *TDMainMenu::addItem(QMenu *menu, const QString &name, const QString &titleKey, const QKeySequence &keys)
{
    QAction *item = menu->addAction(platform::L(titleKey));
    item->setObjectName(name);
    if (!keys.isEmpty())
        item->setShortcut(keys);
    return item;
}

// Unlike a File item, an Edit item gets its own connection. Its place in m_editCommands is what
// lets the open and hide handlers of the menu reach it.
QAction *TDMainMenu::addEditItem(const QString &name, const QString &titleKey, const QByteArray &command,
                                 const QKeySequence &keys)
{
    QAction *item = addItem(m_editMenu, name, titleKey, keys);
    ZVRightViewController::setMenuItemAction(item, command);
    connect(item, &QAction::triggered, this, [this, item] { performEditCommand(item); });
    m_editCommands.append(item);
    return item;
}

// Returns the window's existing quit action or a new one. A reused action keeps the handler it
// came with and only gets this menu's title, name and role; the delegate is asked to quit only by
// an action made here.
QAction *TDMainMenu::quitItem(TDMasterWindow *window)
{
    // The window may carry a quit key of its own already; the menu takes
    // that item over rather than binding the same key twice, which would
    // leave the key ambiguous and dead.
    const QKeySequence quitKeys(QKeySequence::Quit);
    QAction *quit = nullptr;
    for (QAction *candidate : window->actions()) {
        // Where the platform defines no quit key the sequence is empty, and comparing it would
        // match the first action that has no shortcut.
        if (!quitKeys.isEmpty() && candidate->shortcut() == quitKeys) {
            quit = candidate;
            break;
        }
    }
    if (!quit) {
        quit = new QAction(window);
        quit->setShortcut(QKeySequence::Quit);
        connect(quit, &QAction::triggered, this, [this] {
            if (m_delegate)
                m_delegate->requestQuit();
            else
                QCoreApplication::quit();
        });
    }
    quit->setText(platform::L(QStringLiteral("Quit Tandemo")));
    quit->setObjectName(QStringLiteral("menuQuit"));
    quit->setMenuRole(QAction::QuitRole);
    return quit;
}

// Looks through the items directly inside each top-level menu, not through submenus, and returns
// the first match. Items a page has added are found too.
QAction *TDMainMenu::action(const QString &name) const
{
    if (!m_menuBar)
        return nullptr;
    for (const QAction *entry : m_menuBar->actions())
        if (entry->menu())
            for (QAction *item : entry->menu()->actions())
                if (item->objectName() == name)
                    return item;
    return nullptr;
}

// Null not only without a controller but also while a plug-in's page, or a page of another class,
// is in front. Callers take null as the cue to use the focus chain.
ZVRightViewController *TDMainMenu::pageInFront() const
{
    return m_controller ? qobject_cast<ZVRightViewController *>(m_controller->currentViewController()) : nullptr;
}

// Focus in another window, such as a dialog, does not count, so the menu's commands do not reach
// into it.
QWidget *TDMainMenu::focusedTextField() const
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus || !m_controller || focus->window() != m_controller->window())
        return nullptr;
    if (qobject_cast<QLineEdit *>(focus) || qobject_cast<QTextEdit *>(focus) || qobject_cast<QPlainTextEdit *>(focus))
        return focus;
    return nullptr;
}

// Tells whether a field would take the command now. performEditCommand() asks this before
// runInTextField(), which relies on the answer and does not check again. Unknown commands and
// other widget classes answer false.
bool TDMainMenu::textFieldAnswers(QWidget *field, const QByteArray &command)
{
    if (auto *line = qobject_cast<QLineEdit *>(field)) {
        // Copy needs a field that shows its text as typed, so the item is grey for a password
        // field even with text selected.
        if (command == "copy")
            return line->hasSelectedText() && line->echoMode() == QLineEdit::Normal;
        if (command == "paste")
            return !line->isReadOnly() && clipboardHasText();
        if (command == "deleteCommand")
            return !line->isReadOnly() && line->hasSelectedText();
        return command == "selectAll";
    }
    // The rich and plain text editors have separate classes, so their state is read into two
    // common values and the rules below are written once.
    bool readOnly = true;
    bool selection = false;
    if (auto *text = qobject_cast<QTextEdit *>(field)) {
        readOnly = text->isReadOnly();
        selection = text->textCursor().hasSelection();
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(field)) {
        readOnly = plain->isReadOnly();
        selection = plain->textCursor().hasSelection();
    } else {
        return false;
    }
    if (command == "copy")
        return selection;
    if (command == "paste")
        return !readOnly && clipboardHasText();
    if (command == "deleteCommand")
        return !readOnly && selection;
    // Select All is taken even by an empty or read-only field.
    return command == "selectAll";
}

void TDMainMenu::runInTextField(QWidget *field, const QByteArray &command)
{
    if (auto *line = qobject_cast<QLineEdit *>(field)) {
        if (command == "copy")
            line->copy();
        else if (command == "paste")
            line->paste();
        else if (command == "deleteCommand")
            line->del();
        else if (command == "selectAll")
            line->selectAll();
        return;
    }
    // Generic because the two editor classes offer the same calls without sharing a base class
    // that declares them.
    const auto run = [&command](auto *edit) {
        if (command == "copy") {
            edit->copy();
        } else if (command == "paste") {
            edit->paste();
        } else if (command == "deleteCommand") {
            // textCursor() hands out a copy. Removing the text through it changes the document,
            // and setting it back places the visible cursor where the selection was.
            QTextCursor cursor = edit->textCursor();
            cursor.removeSelectedText();
            edit->setTextCursor(cursor);
        } else if (command == "selectAll") {
            edit->selectAll();
        }
    };
    if (auto *text = qobject_cast<QTextEdit *>(field))
        run(text);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(field))
        run(plain);
}

// Follows the same order as performEditCommand(): text field, page, focus chain. The two must stay
// in step, or an item would look disabled while its key works, or the other way round.
void TDMainMenu::validateEditCommands()
{
    QWidget *field = focusedTextField();
    ZVRightViewController *page = pageInFront();
    for (const QPointer<QAction> &command : std::as_const(m_editCommands)) {
        if (!command)
            continue;
        const QByteArray name = ZVRightViewController::menuItemAction(command);
        if (field)
            command->setEnabled(textFieldAnswers(field, name));
        else if (page)
            command->setEnabled(page->answersMenuItemAction(name) && page->validateMenuItem(command));
        else // a plug-in's page: its views answer along the focus chain
            command->setEnabled(validateTargetlessItem(command));
    }
}

// Validates and runs in one step, for clicks and keys alike.
bool TDMainMenu::performEditCommand(QAction *command)
{
    const QByteArray name = ZVRightViewController::menuItemAction(command);
    if (QWidget *field = focusedTextField()) {
        // A refusal ends here and does not fall through to the page: Delete in an empty search
        // field must not delete the files selected behind it.
        if (!textFieldAnswers(field, name))
            return false;
        runInTextField(field, name);
        return true;
    }
    ZVRightViewController *page = pageInFront();
    if (!page)
        return performTargetlessItem(command);
    return page->performEditCommand(command);
}

// With the focus in a field of a page, the list reads: field, its parents up to the page's view,
// the page, further parents up to the window, the controller, the delegate. With the focus
// elsewhere it starts at the page in front.
QList<QObject *> TDMainMenu::focusChain() const
{
    QList<QObject *> chain;
    QWidget *window = m_controller ? m_controller->window() : nullptr;
    QWidget *focus = QApplication::focusWidget();
    if (focus && window && focus->window() == window) {
        for (QWidget *widget = focus; widget; widget = widget->parentWidget()) {
            chain.append(widget);
            if (QObject *controller = widget->property(TDHostServices::ViewControllerProperty).value<QObject *>())
                chain.append(controller);
        }
    }
    if (m_controller) {
        // The walk above may have added the page already, through the property on its view, so it
        // is not listed twice. For a plug-in's page currentViewController() is null, and only such
        // a property brings its controller in.
        if (QObject *page = m_controller->currentViewController(); page && !chain.contains(page))
            chain.append(page);
        if (window && !chain.contains(window))
            chain.append(window);
        chain.append(m_controller);
    }
    if (m_delegate)
        chain.append(m_delegate);
    return chain;
}

// The first object with the member wins even if its validation then refuses the item; later
// objects are not tried.
QObject *TDMainMenu::targetForItem(const QAction *item) const
{
    const QByteArray action = TDHostServices::menuItemAction(item);
    if (action.isEmpty())
        return nullptr;
    // Turns "deleteCommand" into "deleteCommand(QObject*)", the normalized form that
    // indexOfMethod() compares with.
    const QByteArray signature = QMetaObject::normalizedSignature(QByteArray(action + "(QObject*)").constData());
    for (QObject *candidate : focusChain())
        if (candidate->metaObject()->indexOfMethod(signature.constData()) >= 0)
            return candidate;
    return nullptr;
}

// Three cases: a page of the known base is asked directly, an object without a validator is taken
// to accept, and another object is asked by name. If that call fails, the answer stays false.
bool TDMainMenu::validateTargetlessItem(QAction *item) const
{
    QObject *target = targetForItem(item);
    if (!target)
        return false;
    if (auto *page = qobject_cast<ZVRightViewController *>(target))
        return page->validateMenuItem(item);
    if (target->metaObject()->indexOfMethod("validateMenuItem(QAction*)") < 0)
        return true;
    bool enabled = false;
    QMetaObject::invokeMethod(target, "validateMenuItem", Qt::DirectConnection, Q_RETURN_ARG(bool, enabled),
                              Q_ARG(QAction *, item));
    return enabled;
}

// The item itself is passed as the sender. The call is direct, so the command has run by the time
// this returns; false means no target, a refusal or a failed call.
bool TDMainMenu::performTargetlessItem(QAction *item)
{
    QObject *target = targetForItem(item);
    if (!target || !validateTargetlessItem(item))
        return false;
    const QByteArray action = TDHostServices::menuItemAction(item);
    return QMetaObject::invokeMethod(target, action.constData(), Qt::DirectConnection,
                                     Q_ARG(QObject *, static_cast<QObject *>(item)));
}
