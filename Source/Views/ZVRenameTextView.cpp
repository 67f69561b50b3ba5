#include "Views/ZVRenameTextView.h"

#include <QApplication>
#include <QKeyEvent>

ZVRenameTextView::ZVRenameTextView(QWidget *parent) : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setTabChangesFocus(false);
    document()->setDocumentMargin(0);
    setViewportMargins(0, 0, 0, 0);
    // The lists it edits in clear their highlight (they draw their own selection
    // band), and a child inherits that: the preselected name would be white on
    // white. The editor keeps the platform's own text selection colours.
    const QPalette platform = QApplication::palette();
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::white);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Highlight, platform.color(group, QPalette::Highlight));
        p.setColor(group, QPalette::HighlightedText, platform.color(group, QPalette::HighlightedText));
    }
    setPalette(p);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (ZVRenameTextViewDelegate *delegate = textDelegate())
            delegate->textViewDidChangeText(this);
    });
}

void ZVRenameTextView::setTextDelegate(ZVRenameTextViewDelegate *delegate)
{
    m_delegate.set(delegate);
}

ZVRenameTextViewDelegate *ZVRenameTextView::textDelegate() const
{
    return m_delegate.get();
}

void ZVRenameTextView::doCommandBySelector(const QString &command)
{
    if (ZVRenameTextViewDelegate *delegate = textDelegate();
        delegate && delegate->textViewDoCommandBySelector(this, command))
        return;
    Q_EMIT endEditingRequested(command != QLatin1String("cancelOperation:"));
}

void ZVRenameTextView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        doCommandBySelector(QStringLiteral("cancelOperation:"));
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        doCommandBySelector(QStringLiteral("insertNewline:"));
        return;
    case Qt::Key_Tab:
        doCommandBySelector(QStringLiteral("insertTab:"));
        return;
    case Qt::Key_Backtab:
        doCommandBySelector(QStringLiteral("insertBacktab:"));
        return;
    default:
        QPlainTextEdit::keyPressEvent(event);
    }
}

void ZVRenameTextView::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    // Clicking elsewhere ends the edit and keeps the name, as leaving a text field does;
    // the view's own context menu does not.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    QWidget *focus = QApplication::focusWidget();
    if (focus && (focus == this || isAncestorOf(focus)))
        return;
    Q_EMIT endEditingRequested(true);
}
