#include "photos/browser/ZVFileNameEditor.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionFrame>
#include <cmath>

namespace {

// Room for the frame and the cursor on both sides of the text.
constexpr qreal kHorizontalFrame = 12;
constexpr qreal kVerticalFrame = 6;
constexpr qreal kMinimumWidth = 30;
// The space a line edit keeps between its contents rectangle and the text,
// on each side.
constexpr int kLineEditHorizontalMargin = 2;

// A line edit scrolls its text sideways to keep the cursor in view once the
// text is wider than its line. The lock lays the line out as wide as the
// text (a negative right text margin), so there is nothing to scroll: the
// text stays where it began, and what passes the field's edge is clipped.
class SidewaysScrollLock : public QObject
{
public:
    explicit SidewaysScrollLock(QLineEdit *editor) : QObject(editor), m_editor(editor)
    {
        editor->installEventFilter(this);
        connect(editor, &QLineEdit::textChanged, this, &SidewaysScrollLock::apply);
    }

    void apply()
    {
        QStyleOptionFrame option;
        option.initFrom(m_editor);
        option.rect = m_editor->rect();
        option.lineWidth =
            m_editor->hasFrame() ? m_editor->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, m_editor) : 0;
        option.midLineWidth = 0;
        option.state |= QStyle::State_Sunken;
        const QRect contents = m_editor->style()->subElementRect(QStyle::SE_LineEditContents, &option, m_editor);
        const int line = contents.width() - 2 * kLineEditHorizontalMargin;
        const int cursorWidth = m_editor->style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, m_editor);
        const int text =
            int(std::ceil(QFontMetricsF(m_editor->font()).horizontalAdvance(m_editor->text()))) + 1 + cursorWidth;
        const int overflow = std::max(0, text - line);
        const QMargins margins = m_editor->textMargins();
        if (margins.right() != -overflow)
            m_editor->setTextMargins(margins.left(), margins.top(), -overflow, margins.bottom());
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_editor && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange))
            apply();
        return false;
    }

private:
    QLineEdit *m_editor;
};

// Return, Enter and Escape end the typing (keyPressEvent): the field claims
// them before the window matches its shortcuts, so that a button whose key
// equivalent is one of them (the photo page's "Add album" takes Return) does
// not fire while a name is typed.
class EndingKeysClaim : public QObject
{
public:
    explicit EndingKeysClaim(QLineEdit *editor) : QObject(editor), m_editor(editor)
    {
        editor->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_editor && event->type() == QEvent::ShortcutOverride) {
            auto *key = static_cast<QKeyEvent *>(event);
            const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
            if (modifiers == Qt::NoModifier &&
                (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape)) {
                key->accept();
                return true;
            }
        }
        return false;
    }

private:
    QLineEdit *m_editor;
};

} // namespace

ZVFileNameEditor::ZVFileNameEditor(QWidget *parent) : QLineEdit(parent)
{
    setFrame(true);
    new SidewaysScrollLock(this);
    new EndingKeysClaim(this);
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (m_delegate)
            m_delegate->fileNameEditorTextDidChange(this);
    });
}

void ZVFileNameEditor::sizeToFit()
{
    const QFontMetricsF metrics(font());
    const qreal width = std::max(kMinimumWidth, std::ceil(metrics.horizontalAdvance(text()) + kHorizontalFrame));
    const qreal height = std::ceil(metrics.height() + kVerticalFrame);
    resize(int(width), int(height));
}

void ZVFileNameEditor::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        m_targetAction.sendFrom(this);
        return;
    case Qt::Key_Escape:
        event->accept();
        if (m_delegate)
            m_delegate->fileNameEditorDidCancel(this);
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}
