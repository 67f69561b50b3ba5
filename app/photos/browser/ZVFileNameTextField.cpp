/*
 * Passes the text to one block whenever the user edits it, swallows Return and Enter, and guards
 * the block with a lock.
 */
#include "photos/browser/ZVFileNameTextField.h"

#include "Utils/ZVLogger.h"

#include <QKeyEvent>
#include <QMutexLocker>

ZVFileNameTextField::ZVFileNameTextField(QWidget *parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignHCenter);
    setReadOnly(false);
    // textEdited stays silent on setText, so filling the field from code does not reach the block.
    connect(this, &QLineEdit::textEdited, this, &ZVFileNameTextField::textDidChange);
}

ZVFileNameTextField::ListeningChange ZVFileNameTextField::listeningChange() const
{
    QMutexLocker locker(&m_lock);
    return m_listeningChange;
}

void ZVFileNameTextField::setListeningChange(ListeningChange block)
{
    QMutexLocker locker(&m_lock);
    m_listeningChange = std::move(block);
}

void ZVFileNameTextField::textDidChange(const QString &text)
{
    // The block is a copy and the lock is already released here, so it can call setListeningChange
    // itself without a deadlock.
    if (const ListeningChange block = listeningChange())
        block(text);
}

void ZVFileNameTextField::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The owner ends typing; Return alone never closes the field.
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void ZVFileNameTextField::focusOutEvent(QFocusEvent *event)
{
    ZVLogger::debug(QStringLiteral("====ZVFileNameTextField===resignFirstResponder=="));
    QLineEdit::focusOutEvent(event);
}
