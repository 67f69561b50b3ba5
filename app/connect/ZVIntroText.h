#pragma once
// Text helpers of the connection pages: the natural (one-line) size of an
// attributed text, the attributes of plain and link runs, and the filling of
// a localized format's "%@" slots that remembers where each value landed.

#include "Categories/ZVAttributedString.h"

#include <QList>
#include <QSizeF>

class QPainter;

namespace ZVIntroText {

QSizeF naturalSize(const ZVAttributedString &text);
// Draws the text on one line with its top-left corner at the point.
void drawAt(QPainter &painter, const ZVAttributedString &text, const QPointF &topLeft);
QVariantMap plainAttributes(const QFont &font, const QColor &colour, Qt::Alignment alignment = Qt::AlignHCenter);
QVariantMap linkAttributes(const QFont &font, const QColor &colour, const QVariant &link,
                           Qt::Alignment alignment = Qt::AlignHCenter);

struct Filled
{
    QString text;
    // Where each value landed (start, length), in argument order; (-1, 0) for
    // a value the format has no slot for.
    QList<QPair<qsizetype, qsizetype>> ranges;
};
// Fills "%@" slots in order, or "%1$@", "%2$@" … by number; a value is never
// scanned for slots itself.
Filled fillFormat(const QString &format, const QStringList &values);

} // namespace ZVIntroText
