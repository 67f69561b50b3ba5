#include "photos/browser/ZVFileNameEditor.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <cmath>

namespace {

// Room for the frame and the cursor on both sides of the text.
constexpr qreal kHorizontalFrame = 12;
constexpr qreal kVerticalFrame = 6;
constexpr qreal kMinimumWidth = 30;

} // namespace

ZVFileNameEditor::ZVFileNameEditor(QWidget *parent) : QLineEdit(parent)
{
    setFrame(true);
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
