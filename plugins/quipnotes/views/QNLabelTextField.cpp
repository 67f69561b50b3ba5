/*
 * Draws the label's text itself, shortened to the width at paint time, so text() keeps the full
 * string and a wider label shows more of it.
 */
#include "views/QNLabelTextField.h"

#include <QPainter>

QNLabelTextField::QNLabelTextField(QWidget *parent) : QLabel(parent)
{
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setFocusPolicy(Qt::NoFocus);
    setWordWrap(false);
}

void QNLabelTextField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    const QRect area = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
    // TextSingleLine makes line breaks count as spaces, so the text stays on one line.
    painter.drawText(area, int(alignment()) | Qt::TextSingleLine, shown);
}
