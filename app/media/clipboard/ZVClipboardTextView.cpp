/*
 * Turns key presses into a send notification, a newline or ordinary editing, and measures how tall
 * the laid-out text is. Each text change compares linesHeight with MaxTextHeight to switch the
 * scroll bar policy, while textMaxHeight gives the same sum clamped. Sending only posts the
 * notification; the text stays in the editor.
 */
#include "media/clipboard/ZVClipboardTextView.h"

#include "platform/NotificationCenter.h"

#include <QKeyEvent>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>

namespace {

// Leaves out the keypad flag, so Enter on the numeric keypad still counts as unmodified and sends.
constexpr Qt::KeyboardModifiers kTypingModifiers =
    Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier;

// Pressing Control by itself also arrives as a key press the editor declines; without this test it
// would type a newline.
bool isModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Meta || key == Qt::Key_Alt ||
           key == Qt::Key_AltGr || key == Qt::Key_CapsLock || key == Qt::Key_Super_L || key == Qt::Key_Super_R ||
           key == Qt::Key_Hyper_L || key == Qt::Key_Hyper_R;
}

} // namespace

ZVClipboardTextView::ZVClipboardTextView(QWidget *parent) : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("txtEditorView"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The box grows with the text up to MaxTextHeight; only a taller text scrolls.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        setVerticalScrollBarPolicy(linesHeight() > MaxTextHeight ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    });
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setTabChangesFocus(false);
    // With no document margin, the viewport margins alone space the text: 9 at the sides, 11 above
    // and below.
    document()->setDocumentMargin(0);
    // The box's one-point border takes one point of each inset.
    setViewportMargins(HorizontalInset - 1, VerticalInset - 1, HorizontalInset - 1, VerticalInset - 1);
}

double ZVClipboardTextView::textMaxHeight() const
{
    // Line heights adding up to 16 give 21, 60 stays 60, and 300 gives 118.
    return std::clamp(linesHeight(), MinTextHeight, MaxTextHeight);
}

double ZVClipboardTextView::linesHeight() const
{
    double height = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        // A wrapped paragraph is one block with several layout lines, so lines are summed rather
        // than blocks counted.
        const QTextLayout *layout = block.layout();
        if (!layout)
            continue;
        for (int i = 0; i < layout->lineCount(); ++i)
            height += layout->lineAt(i).height();
    }
    return height;
}

void ZVClipboardTextView::keyPressEvent(QKeyEvent *event)
{
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & kTypingModifiers;
    if (isReturn && modifiers == Qt::NoModifier) {
        event->accept();
        platform::NotificationCenter::defaultCenter().post(ZVSendClipboardText, this);
        return;
    }
    if (isReturn) {
        event->accept();
        insertPlainText(QStringLiteral("\n"));
        return;
    }
    // Marked accepted first, so that a cleared flag after the base call means the editor declined
    // the key.
    event->setAccepted(true);
    QPlainTextEdit::keyPressEvent(event);
    // A combination the editor has no binding for types a newline.
    if (!event->isAccepted() && (modifiers & ~Qt::ShiftModifier) && !isModifierKey(event->key()) && !isReadOnly()) {
        // Accepting the key again keeps it from going on to the parent widget.
        event->accept();
        insertPlainText(QStringLiteral("\n"));
    }
}
