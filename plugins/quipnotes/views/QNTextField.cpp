/*
 * Paints a single line of text by hand, or a placeholder while there is none. The setters only
 * store their value and ask for a repaint; paintEvent reads that state afresh and cuts the text to
 * the current width, so nothing measured is kept that a resize could make stale.
 */
#include "views/QNTextField.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Categories/NSFont+Typography.h"

#include <QPainter>

QNTextField::QNTextField(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setFont(NSFontTypography::zorviaLargePlusFont());
}

void QNTextField::setStringValue(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    update();
}

void QNTextField::setPlaceholderString(const QString &placeholder)
{
    m_placeholder = placeholder;
    update();
}

void QNTextField::setFinishedLook(bool finished)
{
    m_finished = finished;
    update();
}

QString QNTextField::elidedText() const
{
    // Measured with the widget's own font; the strike-out is set only on the copy used for
    // painting.
    return fontMetrics().elidedText(m_text, Qt::ElideRight, width());
}

void QNTextField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRect textRect = rect();
    if (m_text.isEmpty()) {
        if (!m_placeholder.isEmpty()) {
            painter.setPen(QColor::fromRgbF(1, 1, 1, 0.4f));
            painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                             fontMetrics().elidedText(m_placeholder, Qt::ElideRight, width()));
        }
        return;
    }
    const QString shown = elidedText();
    QFont f = font();
    f.setStrikeOut(m_finished);
    painter.setFont(f);
    // The shadow is painted first and one pixel lower, so the text drawn last lies over it.
    // Finished text gets no shadow.
    if (!m_finished) {
        painter.setPen(QColor::fromRgbF(0, 0, 0, 0.08f));
        painter.drawText(textRect.translated(0, 1), Qt::AlignLeft | Qt::AlignVCenter, shown);
        painter.setPen(NSColorTandemoTheme::TDQNExpandTextColor());
    } else {
        painter.setPen(NSColorTandemoTheme::TDQNExpandFinishedTextColor());
    }
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, shown);
}
