/*
 * Sets a QLabel up as fixed, unfocusable text and leaves mouse presses and releases to its parent.
 */
#include "media/ZVPlayerTextField.h"

#include <QMouseEvent>

ZVPlayerTextField::ZVPlayerTextField(const QRectF &frame, QWidget *parent) : QLabel(parent)
{
    setGeometry(frame.toRect());
    // With plain text, angle brackets are shown as typed, not read as markup.
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(false);
    setFrameShape(QFrame::NoFrame);
    setWordWrap(false);
}

// Ignored events travel on to the parent with their positions mapped.
void ZVPlayerTextField::mousePressEvent(QMouseEvent *event)
{
    event->ignore();
}

void ZVPlayerTextField::mouseReleaseEvent(QMouseEvent *event)
{
    event->ignore();
}
