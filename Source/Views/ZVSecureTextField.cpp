/*
 * Keeps a line edit in password mode and gives it an editor object shared by the secure fields of
 * one window. On focus the field asks the cell for its editor. The cell looks in a table stored as
 * a child object of the window, and creates and registers an editor if none is there. Only then
 * does the stored focus action run.
 */
#include "Views/ZVSecureTextField.h"

#include <QEvent>

namespace {

// Holds a window's editors as a child of the window, so it goes with it.
class EditorTable : public QObject
{
public:
    explicit EditorTable(QWidget *window) : QObject(window) { setObjectName(kName); }
    static inline const QString kName = QStringLiteral("kZVWindowSecureTextFieldEditorsAssociationKey");
    QHash<QString, QPointer<QObject>> editors;
};

// Looks the table up by object name among the window's direct children and creates it when absent,
// so even a read leaves a table behind. The window must not be null.
EditorTable *tableOf(QWidget *window)
{
    auto *table = window->findChild<EditorTable *>(EditorTable::kName, Qt::FindDirectChildrenOnly);
    return table ? table : new EditorTable(window);
}

} // namespace

namespace NSWindowZVSecureTextField {

// Returns a copy; changes to it reach the window only through setFieldEditors(), which replaces
// the whole table.
QHash<QString, QPointer<QObject>> fieldEditors(QWidget *window)
{
    return tableOf(window)->editors;
}

void setFieldEditors(QWidget *window, const QHash<QString, QPointer<QObject>> &editors)
{
    tableOf(window)->editors = editors;
}

// Gives null for an unknown key and also for an editor that has since been destroyed, because the
// table holds QPointers.
QObject *fieldEditorForKey(QWidget *window, const QString &key)
{
    return tableOf(window)->editors.value(key);
}

void setFieldEditorForKey(QWidget *window, QObject *editor, const QString &key)
{
    tableOf(window)->editors.insert(key, editor);
}

} // namespace NSWindowZVSecureTextField

ZVSecureTextFieldView *ZVSecureTextFieldCell::fieldEditorForView(QWidget *view)
{
    if (!qobject_cast<ZVSecureTextField *>(view))
        return nullptr;
    QWidget *window = view->window();
    // A widget without a parent window is its own window. The editor made here is a child of the
    // field and is deleted with it.
    if (window == view) {
        // Not placed in any window: an editor of its own, registered nowhere.
        auto *editor = new ZVSecureTextFieldView(view);
        editor->setFieldEditor(true);
        return editor;
    }
    auto *editor =
        qobject_cast<ZVSecureTextFieldView *>(NSWindowZVSecureTextField::fieldEditorForKey(window, kEditorKey));
    // Null here means no entry, a destroyed editor or an object of another type. In each case a
    // new editor, owned by the window, replaces the entry.
    if (!editor) {
        editor = new ZVSecureTextFieldView(window);
        editor->setFieldEditor(true);
        NSWindowZVSecureTextField::setFieldEditorForKey(window, editor, kEditorKey);
    }
    return editor;
}

ZVSecureTextField::ZVSecureTextField(QWidget *parent) : QLineEdit(parent)
{
    // The qualified call is needed because this class deletes its own setEchoMode().
    QLineEdit::setEchoMode(QLineEdit::Password);
    setContextMenuPolicy(Qt::NoContextMenu);
}

// The deleted setEchoMode() does not stop a call through a QLineEdit pointer, so the mode is
// checked before each event is handled. Setting it only when it differs keeps events caused by the
// change from setting it again.
bool ZVSecureTextField::event(QEvent *event)
{
    // Whatever reached the field through its base class, it shows bullets.
    if (echoMode() != QLineEdit::Password)
        QLineEdit::setEchoMode(QLineEdit::Password);
    return QLineEdit::event(event);
}

void ZVSecureTextField::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    m_editor = ZVSecureTextFieldCell::fieldEditorForView(this);
    // The editor is already stored, so the action can use currentEditor(). The test matters
    // because calling an empty std::function throws.
    if (m_becomeFirstResponderBlk)
        m_becomeFirstResponderBlk();
}
