/*
 * Edits plain text under a length limit, keeps one look on it and lets a delegate steer the
 * editing. Typed characters, Return, input method commits and pasted text meet in
 * insertTextThroughLimit, which asks limitedInsertion how much still fits. An edit then comes back
 * through textChanged, where applyTypography restores the look before the delegate hears of it.
 * m_applyingLook is set during the class's own changes, so that they do not pass for edits. The
 * height is worked out apart from the widget, by laying the text out again at a given width.
 */
#include "views/QNTextView.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSFont+Typography.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

namespace {

// refusesDrag looks for this exact format name and keeps data that carries it out of the text.
const QString kDropToSortType = QStringLiteral("kDropToSortTypeKey");

// The Control letters the editor leaves alone (D F G Z B E R Y T O U I P L J K N).
bool isReservedLetter(int key)
{
    switch (key) {
    case Qt::Key_D:
    case Qt::Key_F:
    case Qt::Key_G:
    case Qt::Key_Z:
    case Qt::Key_B:
    case Qt::Key_E:
    case Qt::Key_R:
    case Qt::Key_Y:
    case Qt::Key_T:
    case Qt::Key_O:
    case Qt::Key_U:
    case Qt::Key_I:
    case Qt::Key_P:
    case Qt::Key_L:
    case Qt::Key_J:
    case Qt::Key_K:
    case Qt::Key_N:
        return true;
    default:
        return false;
    }
}

} // namespace

QNTextView::QNTextView(QWidget *parent) : QTextEdit(parent)
{
    setAcceptRichText(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(QStringLiteral("QTextEdit { background: transparent; }"));
    // heightForTextWidth counts bare lines over the full width; a margin here would make the
    // widget wrap and stand differently from that result.
    document()->setDocumentMargin(0);
    setFont(NSFontTypography::zorviaQNExpandTitleFont());
    QPalette pal = palette();
    pal.setColor(QPalette::Text, NSColorTandemoTheme::TDQNExpandTextColor());
    pal.setColor(QPalette::PlaceholderText, QColor::fromRgbF(1, 1, 1, 0.4f));
    pal.setColor(QPalette::Base, Qt::transparent);
    setPalette(pal);
    setCursorWidth(2);
    applyTypography();
    // Format changes emit textChanged too, so without the flag applyTypography would call itself
    // again from here and the delegate would be told of edits nobody made.
    connect(this, &QTextEdit::textChanged, this, [this] {
        if (m_applyingLook)
            return;
        applyTypography();
        if (m_delegate)
            m_delegate->textDidChange(this);
    });
}

void QNTextView::applyTypography()
{
    // The earlier value is put back at the end rather than false, so a call made while the flag is
    // already set does not clear it for its caller.
    const bool wasApplying = m_applyingLook;
    m_applyingLook = true;
    // Merging formats marks the document as modified; the flag is restored below, so a change of
    // look alone does not count as an edit.
    const bool modified = document()->isModified();
    QTextCharFormat chars;
    chars.setFont(NSFontTypography::zorviaQNExpandTitleFont());
    chars.setForeground(m_finished ? NSColorTandemoTheme::TDQNExpandFinishedTextColor()
                                   : NSColorTandemoTheme::TDQNExpandTextColor());
    chars.setFontStrikeOut(m_finished);
    QTextBlockFormat block;
    block.setLineHeight(LineHeight, QTextBlockFormat::FixedHeight);
    // Only blocks whose look differs are touched, so typing stays cheap and undo keeps its steps.
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        if (b.blockFormat().lineHeightType() != QTextBlockFormat::FixedHeight) {
            QTextCursor cursor(b);
            cursor.mergeBlockFormat(block);
        }
    }
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    // One differing fragment is enough, as the merge then covers the whole document. An empty
    // document has no fragments and needs no merge.
    bool needsChars = false;
    for (QTextBlock b = document()->begin(); b.isValid() && !needsChars; b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (f.fontStrikeOut() != m_finished || f.foreground() != chars.foreground()) {
                needsChars = true;
                break;
            }
        }
    }
    if (needsChars)
        all.mergeCharFormat(chars);
    // Text typed next takes its format from here, which matters most in an empty document, where
    // the merge had nothing to act on.
    setCurrentCharFormat(chars);
    document()->setModified(modified);
    m_applyingLook = wasApplying;
}

void QNTextView::setPlainTextKeepingLook(const QString &text)
{
    // Setting the same text again would reset the caret and the undo history, so only the look is
    // refreshed.
    if (toPlainText() == text) {
        applyTypography();
        return;
    }
    // Silences textChanged: the delegate is not told of text set by the program.
    m_applyingLook = true;
    setPlainText(text);
    m_applyingLook = false;
    applyTypography();
}

void QNTextView::setPlaceholderString(const QString &placeholder)
{
    setPlaceholderText(placeholder);
    viewport()->update();
}

void QNTextView::markAsFinished(bool finished)
{
    m_finished = finished;
    applyTypography();
}

// Answers what may replace length characters of current, or nullopt when nothing may go in. If
// MaxLength were 10, a text of 9 with 2 selected would keep 7; "abcde" would make 12, so room is
// 3, the answer is "abc" and shortened is set.
std::optional<QString> QNTextView::limitedInsertion(const QString &current, int start, int length,
                                                    const QString &insertion, bool *shortened)
{
    if (shortened)
        *shortened = false;
    if (current.size() > MaxLength) {
        return std::nullopt;
    }
    const qsizetype kept = current.size() - length;
    if (kept + insertion.size() <= MaxLength)
        return insertion;
    if (shortened)
        *shortened = true;
    // Here the insertion is longer than room, so once room is known to be positive, index room - 1
    // lies inside it.
    qsizetype room = MaxLength - kept;
    if (room <= 0)
        return std::nullopt;
    // Never keep half of a surrogate pair.
    if (QChar(insertion.at(room - 1)).isHighSurrogate())
        --room;
    // Room for one unit that turns out to be the first half of a pair leaves nothing to insert;
    // shortened stays set, so the caller still learns that the limit was met.
    if (room <= 0)
        return std::nullopt;
    Q_UNUSED(start);
    return insertion.left(room);
}

// Lays out each paragraph with the font and wrap mode the editor uses and multiplies the lines by
// the fixed line height. "a\n\nb" in a wide field gives three lines; an empty text splits into one
// empty paragraph and so gives one.
double QNTextView::heightForTextWidth(const QString &text, double width)
{
    static const QFont font = NSFontTypography::zorviaQNExpandTitleFont();
    int lines = 0;
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (const QString &paragraph : paragraphs) {
        // An empty paragraph still takes up a line. Without a usable width nothing can be wrapped,
        // so each paragraph counts as one line.
        if (paragraph.isEmpty() || width <= 0) {
            ++lines;
            continue;
        }
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            ++lines;
        }
        layout.endLayout();
    }
    return std::max(LineHeight, lines * LineHeight);
}

double QNTextView::usedHeight() const
{
    QString text = toPlainText();
    if (!m_markedText.isEmpty()) {
        // Pre-edit text is not part of the document, so it is added at the caret for measuring;
        // otherwise the height would lag behind while composing.
        const int at = textCursor().position();
        text.insert(std::min<qsizetype>(at, text.size()), m_markedText);
    }
    return heightForTextWidth(text, viewport()->width());
}

void QNTextView::insertTextThroughLimit(const QString &text)
{
    QTextCursor cursor = textCursor();
    bool shortened = false;
    const auto allowed = limitedInsertion(toPlainText(), cursor.selectionStart(),
                                          cursor.selectionEnd() - cursor.selectionStart(), text, &shortened);
    // insertText replaces the selection, which limitedInsertion has already counted as freed. An
    // empty text is skipped because inserting it would still delete the selection.
    if (allowed && !allowed->isEmpty())
        cursor.insertText(*allowed);
    if (shortened && m_delegate)
        m_delegate->textViewDidReachMaxLength(this);
    setTextCursor(cursor);
}

void QNTextView::keyPressEvent(QKeyEvent *event)
{
    // Keys on the number pad carry an extra modifier; dropping it lets their Enter count as a
    // plain one.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool control = mods & Qt::ControlModifier;
    // Accepted without any action, so neither the delegate nor QTextEdit's own shortcuts, such as
    // undo on Control+Z, see these keys.
    if (control && isReservedLetter(event->key())) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // With a modifier, Return breaks the line without asking the delegate; a plain one does so
        // only if the delegate does not take it as finishing.
        if (mods & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier)) {
            insertTextThroughLimit(QStringLiteral("\n"));
            event->accept();
            return;
        }
        if (m_delegate && m_delegate->textViewDidKeyDownToFinish(this)) {
            event->accept();
            return;
        }
        insertTextThroughLimit(QStringLiteral("\n"));
        event->accept();
        return;
    }
    // The answer reads the other way round from the one for Return: false means the key goes no
    // further.
    if (m_delegate && !m_delegate->textViewDidKeyboardEvent(this, event)) {
        event->accept();
        return;
    }
    const QString text = event->text();
    // Backspace and Tab come with control characters as their text, fail isPrint and fall through
    // to QTextEdit. Surrogates are let in by name because each half of a pair is tested alone.
    const bool typesText =
        !text.isEmpty() && !control && !(mods & Qt::MetaModifier) &&
        std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint() || c.isSurrogate(); });
    if (typesText) {
        insertTextThroughLimit(text);
        ensureCursorVisible();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        paste();
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void QNTextView::inputMethodEvent(QInputMethodEvent *event)
{
    const QString commit = event->commitString();
    if (!commit.isEmpty()) {
        QTextCursor cursor = textCursor();
        if (event->replacementLength() != 0) {
            // The range is relative to the caret: at position 10, a start of -3 and a length of 3
            // select 7 to 10. The selection must be set on the widget, since
            // insertTextThroughLimit reads it from there.
            cursor.setPosition(cursor.position() + event->replacementStart());
            cursor.setPosition(cursor.position() + event->replacementLength(), QTextCursor::KeepAnchor);
            setTextCursor(cursor);
        }
        insertTextThroughLimit(commit);
    }
    const QString preedit = event->preeditString();
    if (preedit != m_markedText) {
        m_markedText = preedit;
        // The pre-edit text is shown by the text layout of the current block.
        QInputMethodEvent shown(preedit, event->attributes());
        // This event carries no commit string, so the base class shows the pre-edit text without
        // inserting the commit a second time past the limit.
        QTextEdit::inputMethodEvent(&shown);
        if (m_delegate)
            m_delegate->textViewMarkedTextDidChange(this, preedit);
    }
    event->accept();
}

bool QNTextView::canInsertFromMimeData(const QMimeData *source) const
{
    return source && source->hasText() && !refusesDrag(source);
}

void QNTextView::insertFromMimeData(const QMimeData *source)
{
    if (!source || !source->hasText())
        return;
    QString text = source->text();
    // Pairs go first; replacing single \r before them would turn one Windows line end into two
    // breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    insertTextThroughLimit(text);
}

bool QNTextView::refusesDrag(const QMimeData *data) const
{
    return data->hasFormat(kDropToSortType) || data->hasUrls();
}

void QNTextView::dragEnterEvent(QDragEnterEvent *event)
{
    // An ignored drag is offered to the parent widgets, so one of them can take it instead.
    if (refusesDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    QTextEdit::dragEnterEvent(event);
}

void QNTextView::dragMoveEvent(QDragMoveEvent *event)
{
    if (refusesDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    QTextEdit::dragMoveEvent(event);
    // Set after the base handler, which chooses an action of its own.
    event->setDropAction(Qt::CopyAction);
}

void QNTextView::focusInEvent(QFocusEvent *event)
{
    QTextEdit::focusInEvent(event);
    // Set before the delegate is called, so it can already read how the focus came.
    setProperty("qnFocusFromMouse", event->reason() == Qt::MouseFocusReason);
    if (m_delegate)
        m_delegate->textViewDidBecomeFirstRespond(this);
}

void QNTextView::focusOutEvent(QFocusEvent *event)
{
    QTextEdit::focusOutEvent(event);
    // Leaving the window (another window, a menu) is no end of editing.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    if (m_delegate && !m_delegate->textViewShouldResignFirstRespond(this)) {
        QPointer<QNTextView> self(this);
        // The focus change is still under way here, so it is taken back only once the event loop
        // runs again. By then the view may be hidden, in which case it stays without focus.
        QTimer::singleShot(0, this, [self] {
            if (self && self->isVisible())
                self->setFocus(Qt::OtherFocusReason);
        });
        return;
    }
    // Cleared before the delegate is told, so a height it asks for then no longer counts
    // unfinished pre-edit text.
    m_markedText.clear();
    if (m_delegate)
        m_delegate->textDidEndEditing(this);
}
