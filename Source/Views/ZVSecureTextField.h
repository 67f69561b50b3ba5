#pragma once
// A password field that stays in password echo mode for its whole life
// (nothing can switch it to showing or copying the text), takes plain text
// only, and runs a stored focus action after it has taken focus. Its editing
// state lives in one secure editor per window, kept by the window under the
// key "ZVSecureTextFieldCell" apart from any other editor of that window; a
// field outside any window gets a new, unregistered editor at each request.

#include <QHash>
#include <QLineEdit>
#include <QPointer>
#include <functional>

// The editor object a window keeps for its secure fields.
class ZVSecureTextFieldView : public QObject
{
    Q_OBJECT
public:
    explicit ZVSecureTextFieldView(QObject *parent = nullptr) : QObject(parent) {}
    bool isFieldEditor() const { return m_fieldEditor; }
    void setFieldEditor(bool on) { m_fieldEditor = on; }

private:
    bool m_fieldEditor = false;
};

// Per-window editors by key; the table lives as long as the window.
namespace NSWindowZVSecureTextField {
QHash<QString, QPointer<QObject>> fieldEditors(QWidget *window);
void setFieldEditors(QWidget *window, const QHash<QString, QPointer<QObject>> &editors);
QObject *fieldEditorForKey(QWidget *window, const QString &key);
void setFieldEditorForKey(QWidget *window, QObject *editor, const QString &key);
} // namespace NSWindowZVSecureTextField

class ZVSecureTextFieldCell
{
public:
    static inline const QString kEditorKey = QStringLiteral("ZVSecureTextFieldCell");
    static bool allowsEditingTextAttributes() { return false; }
    // The window's secure editor for a secure field (made and registered on
    // first use); nullptr for any other view, which uses its own editing.
    static ZVSecureTextFieldView *fieldEditorForView(QWidget *view);
};

class ZVSecureTextField : public QLineEdit
{
    Q_OBJECT
public:
    explicit ZVSecureTextField(QWidget *parent = nullptr);

    // The focus action, run after the field has taken focus.
    void setBecomeFirstRespodnerBlk(std::function<void()> block) { m_becomeFirstResponderBlk = std::move(block); }
    // The editor the field edits with since it last took focus.
    ZVSecureTextFieldView *currentEditor() const { return m_editor; }

    // The echo mode is fixed; the field offers no way to change it.
    void setEchoMode(EchoMode) = delete;

protected:
    bool event(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    std::function<void()> m_becomeFirstResponderBlk;
    QPointer<ZVSecureTextFieldView> m_editor;
};
