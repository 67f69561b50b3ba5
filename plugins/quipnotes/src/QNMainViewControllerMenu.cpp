// The page's commands in the host's File menu while the page is shown.
#include "QNBundle.h"
#include "QNMainViewController.h"
#include "Utils/ZVLogger.h"
#include "pluginapi/TDHostServices.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

namespace {

// Marks the separator the page puts before its block.
constexpr const char *PageSeparatorProperty = "QNPageSeparator";

// The action names of the six items the page inserts. Removal finds the page's items by this list,
// so an item added under a name that is not here would stay in the host's menu.
const QList<QByteArray> &pageActions()
{
    static const QList<QByteArray> actions = {"menuNewTextQuipAction", "menuNewAudioQuipAction", "menuMakeFinish",
                                              "menuMakeUnfinish",      "menuAddAttachments",     "menuAddRemindTime"};
    return actions;
}

// The menu is the item's parent and so owns it. The action name set here is what removal looks for
// later; an empty key sequence leaves the item without a shortcut.
QAction *makeItem(QMenu *menu, const char *titleKey, const QByteArray &action, const QKeySequence &keys)
{
    auto *item = new QAction(QNLocalized(QString::fromLatin1(titleKey)), menu);
    TDHostServices::setMenuItemAction(item, action);
    if (!keys.isEmpty())
        item->setShortcut(keys);
    return item;
}

// The list is read afresh for each call, so an index counts the items put in before it. An index
// outside the list gives a null "before" item, which QMenu takes as an append.
void insertAt(QMenu *menu, int index, QAction *item)
{
    const QList<QAction *> items = menu->actions();
    menu->insertAction(index >= 0 && index < items.size() ? items.at(index) : nullptr, item);
}

} // namespace

// Null while the view is not inside another window, when the window has no menu bar, or when the
// bar has fewer than two entries. A bar that is a direct child of the window wins over one nested
// deeper.
QMenu *QNMainViewController::hostMenu() const
{
    QWidget *window = m_view ? m_view->window() : nullptr;
    if (!window || window == m_view)
        return nullptr;
    auto *bar = window->findChild<QMenuBar *>(QString(), Qt::FindDirectChildrenOnly);
    if (!bar)
        bar = window->findChild<QMenuBar *>();
    if (!bar)
        return nullptr;
    const QList<QAction *> entries = bar->actions();
    return entries.size() > 1 ? entries.at(1)->menu() : nullptr;
}

// One pass edits the host's own items and finds the place for the block, then the page's items go
// in. A second call without a removal between is harmless: the saved values are not overwritten
// and the block is not doubled.
void QNMainViewController::addMainMenuItems()
{
    QMenu *menu = hostMenu();
    if (!menu)
        return;
    m_editedMenu = menu;
    const QString newAudioTitle = QNLocalized(QStringLiteral("NewAudioQuipnote"));
    bool present = false;
    int k = -1;
    const QList<QAction *> items = menu->actions();
    for (int i = 0; i < items.size(); ++i) {
        QAction *item = items.at(i);
        const QByteArray action = TDHostServices::menuItemAction(item);
        if (action == "menuNewTextQuipAction") {
            present = true;
        } else if (action == "deleteCommand") {
            // Saved only once: a later call would find the bare key and store "no modifiers" over
            // the real ones. With Ctrl+Backspace, Ctrl goes into the mask and Backspace stays as
            // the shortcut.
            if (m_savedDeleteMenuitemMask == NoSavedMask && !item->shortcut().isEmpty()) {
                // The Delete key alone deletes notes while the page is shown.
                const QKeyCombination keys = item->shortcut()[0];
                m_savedDeleteMenuitemMask = quint64(keys.keyboardModifiers().toInt());
                item->setShortcut(QKeySequence(keys.key()));
            }
            // One host item stays between Delete and the block. With Delete at index 5 of 8 items
            // the separator goes to 7 and the four items to 8 to 11; with Delete last, the indices
            // pass the end and the block is appended in the same order.
            k = i + 2;
        } else if (action == "newfolderMenuAction") {
            // The comparison keeps a repeated call from saving the page's own title as the host's.
            if (item->text() != newAudioTitle) {
                m_savedNewFolderMenuitemTitle = item->text();
                item->setText(newAudioTitle);
            }
        }
    }
    if (present)
        return;
    if (k < 0)
        k = 0;
    auto *separator = new QAction(menu);
    separator->setSeparator(true);
    separator->setProperty(PageSeparatorProperty, true);
    insertAt(menu, k, separator);
    insertAt(menu, k + 1, makeItem(menu, "MarkAsCompleted", "menuMakeFinish", QKeySequence(Qt::CTRL | Qt::Key_Period)));
    insertAt(
        menu, k + 2,
        makeItem(menu, "MarkAsUncompleted", "menuMakeUnfinish", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Period)));
    insertAt(menu, k + 3, makeItem(menu, "AddAttachments", "menuAddAttachments", {}));
    insertAt(menu, k + 4, makeItem(menu, "SetReminder", "menuAddRemindTime", QKeySequence(Qt::CTRL | Qt::Key_S)));
    // Goes in last because it moves everything below it by one, which would put the indices
    // counted from k out of step.
    insertAt(menu, 0, makeItem(menu, "NewTextQuipnote", "menuNewTextQuipAction", QKeySequence(Qt::CTRL | Qt::Key_N)));
}

// Each saved value is cleared once it is given back, so a second call restores nothing and the
// next add saves afresh.
void QNMainViewController::removeMainMenuItems()
{
    // The view has left the window by now: the items are in the menu they went into.
    QMenu *menu = hostMenu();
    if (!menu)
        menu = m_editedMenu;
    if (!menu)
        return;
    QList<QAction *> collected;
    for (QAction *item : menu->actions()) {
        const QByteArray action = TDHostServices::menuItemAction(item);
        if (pageActions().contains(action) || item->property(PageSeparatorProperty).toBool()) {
            collected.append(item);
        } else if (action == "newfolderMenuAction" && !m_savedNewFolderMenuitemTitle.isEmpty()) {
            item->setText(m_savedNewFolderMenuitemTitle);
            m_savedNewFolderMenuitemTitle.clear();
        } else if (action == "deleteCommand" && m_savedDeleteMenuitemMask != NoSavedMask) {
            // Only the modifiers were saved; the key is taken from the shortcut as it is now, with
            // Backspace when there is none.
            const Qt::Key key = item->shortcut().isEmpty() ? Qt::Key_Backspace : item->shortcut()[0].key();
            item->setShortcut(
                QKeySequence(QKeyCombination(Qt::KeyboardModifiers(int(m_savedDeleteMenuitemMask)), key)));
            m_savedDeleteMenuitemMask = NoSavedMask;
        }
    }
    // removeAction takes the item out of the menu at once, while deleteLater leaves the object
    // alive until the event loop runs again, in case its own trigger is still on the stack.
    for (auto it = collected.rbegin(); it != collected.rend(); ++it) {
        menu->removeAction(*it);
        (*it)->deleteLater();
    }
}

bool QNMainViewController::validateMenuItem(QAction *item)
{
    ZVLogger::debug(QStringLiteral("%1 %2").arg(item ? item->text() : QString(),
                                                QString::fromLatin1(TDHostServices::menuItemAction(item))));
    return false;
}
