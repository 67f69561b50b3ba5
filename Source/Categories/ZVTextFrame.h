#pragma once
// An attributed text laid out at one width: its lines, their typographic
// heights and the drawing of as many lines as fit a rectangle, the last
// visible one ending in an ellipsis when text remains. Measuring and drawing
// share this one layout so a text measured for a box draws into it the same.

#include "Categories/ZVAttributedString.h"

#include <QPainter>
#include <QRectF>
#include <QTextLayout>
#include <memory>

class ZVTextFrame
{
public:
    ZVTextFrame(const ZVAttributedString &text, qreal width);
    ~ZVTextFrame();
    ZVTextFrame(const ZVTextFrame &) = delete;
    ZVTextFrame &operator=(const ZVTextFrame &) = delete;

    int lineCount() const;
    // Ascent + descent + leading of every line, summed (not rounded).
    qreal typographicHeight() const;
    // The widest line's own width.
    qreal naturalWidth() const;

    // Lays the text out from the top of the rectangle, in as many lines as
    // fit (at least one), truncating the last visible line with an ellipsis
    // when more text follows. Paragraph alignment, colours, underlines and
    // minimum line heights apply. The painter's state is left as it was.
    void drawInRect(QPainter &painter, const QRectF &rect) const;

private:
    qreal lineAdvance(int index) const;
    QString elided(const QString &text, Qt::TextElideMode mode, qreal width, const QFont &font) const;

    ZVAttributedString m_text;
    ZVParagraphStyle m_style;
    qreal m_width;
    std::unique_ptr<QTextLayout> m_layout;
};
