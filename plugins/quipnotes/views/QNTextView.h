#pragma once
// The plain-text editor of an expanded note: Helvetica 16 in white on the
// bubble, 28-point lines, a faint placeholder, the finished look (struck
// through, faded). Keys are routed as the note pane needs them: the reserved
// Control letters do nothing, Return without modifiers asks the owner first
// (it may collapse the note), Return with a modifier inserts a line break,
// other keys go to the owner first (colour shortcuts).
//
// The text never grows past MaxLength UTF-16 units: an insertion (typing,
// paste, drop, an input method's commit) applies at its range; when it would
// pass the limit only the inserted text is shortened, never inside a
// surrogate pair, and the owner is told; a text already longer than the limit
// takes no insertion at all. Deleting is always allowed. File and note-row
// drags are refused; text drags copy.

#include "views/QNTextViewDelegate.h"

#include <QTextEdit>

class QNTextView : public QTextEdit
{
    Q_OBJECT
public:
    static constexpr int MaxLength = 5000;
    static constexpr double LineHeight = 28;

    explicit QNTextView(QWidget *parent = nullptr);

    QNTextViewDelegate *textDelegate() const { return m_delegate; }
    void setTextDelegate(QNTextViewDelegate *delegate) { m_delegate = delegate; }

    QString plainText() const { return toPlainText(); }
    void setPlainTextKeepingLook(const QString &text);
    void setPlaceholderString(const QString &placeholder);
    void markAsFinished(bool finished);
    bool isFinishedLook() const { return m_finished; }
    // The input method's uncommitted text (empty when none).
    QString markedText() const { return m_markedText; }
    bool hasMarkedText() const { return !m_markedText.isEmpty(); }

    // The text an insertion of `insertion` over [start, start + length) of
    // `current` may put in; nullopt: refused. `shortened` tells whether the
    // limit cut or refused it.
    static std::optional<QString> limitedInsertion(const QString &current, int start, int length,
                                                   const QString &insertion, bool *shortened);
    // The height of a text in the editor's typography at a width (at least one line).
    static double heightForTextWidth(const QString &text, double width);
    // The height of this editor's own text (and pre-edit text) at its width.
    double usedHeight() const;

    // Inserts text at the cursor as typing does, through the length limit.
    void insertTextThroughLimit(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void applyTypography();
    bool refusesDrag(const QMimeData *data) const;

    QNTextViewDelegate *m_delegate = nullptr;
    bool m_finished = false;
    QString m_markedText;
    bool m_applyingLook = false;
};
