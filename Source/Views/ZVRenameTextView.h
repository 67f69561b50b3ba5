#pragma once
// The text view in which a name is typed during in-place renaming. It holds
// plain text, wraps at its width and reports to its delegate (the list view
// being edited) after every change of the text and for the editing commands:
// "insertNewline:", "insertTab:", "insertBacktab:" and "cancelOperation:"
// (Escape). A command the delegate does not take ends the edit as the cell
// decides: the three insert commands keep the typed name, Escape drops it.
// Its selected text is drawn in the platform's selection colours, whatever
// highlight the list it lies over uses.

#include "platform/ZVWeakDelegate.h"

#include <QPlainTextEdit>
#include <QPointer>

class ZVRenameTextView;

class ZVRenameTextViewDelegate
{
public:
    virtual ~ZVRenameTextViewDelegate() = default;
    virtual void textViewDidChangeText(ZVRenameTextView *textView) = 0;
    // True when the delegate handled the command.
    virtual bool textViewDoCommandBySelector(ZVRenameTextView *textView, const QString &command) = 0;
};

class ZVRenameTextView : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit ZVRenameTextView(QWidget *parent = nullptr);

    void setTextDelegate(ZVRenameTextViewDelegate *delegate);
    ZVRenameTextViewDelegate *textDelegate() const;
    // Runs an editing command: the delegate first, then the default ending.
    void doCommandBySelector(const QString &command);

Q_SIGNALS:
    // The edit is to end: keeping the typed text or not.
    void endEditingRequested(bool keepText);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    ZVWeakDelegate<ZVRenameTextViewDelegate> m_delegate;
};
