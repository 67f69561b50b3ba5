/*
 * Rewrites bracketed key names as padded words and paints a rounded box for each recorded range.
 * setStringValue does the replacing and fills m_ranges; keyCapBoxes turns those ranges into
 * rectangles with the label's current font and text, on every paint. The boxes are therefore never
 * stored and follow a font change.
 */
#include "media/clipboard/ZVClipboardTipTextField.h"

#include "Categories/NSBezierPath+VTExtension.h"
#include "Categories/NSColor+VTExtension.h"

#include <QFontMetricsF>
#include <QPainter>

ZVClipboardTipTextField::ZVClipboardTipTextField(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

QStringList ZVClipboardTipTextField::tokens()
{
    return {QStringLiteral("shift"),  QStringLiteral("enter"),  QStringLiteral("esc"),     QStringLiteral("command"),
            QStringLiteral("option"), QStringLiteral("alt"),    QStringLiteral("control"), QStringLiteral("\u2318"),
            QStringLiteral("\u2325"), QStringLiteral("\u21EA"), QStringLiteral("\u21E7"),  QStringLiteral("\u2303")};
}

void ZVClipboardTipTextField::setStringValue(const QString &text)
{
    m_ranges.clear();
    QString shown = text;
    for (const QString &token : tokens()) {
        // The brackets are part of the search, so a plain "enter" in the text is left alone.
        const QString bracketed = QStringLiteral("<%1>").arg(token);
        // For "Press <enter>" this is 6, the index of the opening bracket.
        const qsizetype at = shown.indexOf(bracketed);
        if (at < 0)
            continue;
        m_ranges.append({at, bracketed.size()});
        shown.replace(bracketed, QStringLiteral("   %1   ").arg(token));
    }
    setText(shown);
    update();
}

QList<QRectF> ZVClipboardTipTextField::keyCapBoxes() const
{
    const QFontMetricsF metrics(font());
    const QString shown = text();
    QList<QRectF> boxes;
    for (const Range &range : m_ranges) {
        const QRectF before = metrics.boundingRect(shown.left(range.location));
        const QRectF token = metrics.boundingRect(shown.mid(range.location, range.length));
        // A token at the very start has nothing before it, so it is measured from 0. If the text
        // before ends at 30 and the token is 40 wide, x is 38 and the box, widened by 4 on each
        // side, runs from 34 to 82.
        const double x = (shown.left(range.location).isEmpty() ? 0 : before.x() + before.width()) + 8;
        boxes.append(QRectF(x, 0, token.width(), metrics.height()).adjusted(-4, 0, 4, 0));
    }
    return boxes;
}

void ZVClipboardTipTextField::paintEvent(QPaintEvent *event)
{
    {
        // The inner scope ends this painter before QLabel opens its own, since Qt allows one
        // active painter per widget. Painting first also puts the text on top of the boxes.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        for (const QRectF &box : keyCapBoxes()) {
            const std::optional<QPainterPath> path =
                NSBezierPathVTExtension::bezierPathWithRoundedRectCornerRadius(box, 2);
            if (!path)
                continue;
            painter.fillPath(*path, NSColorVTExtension::colorWithWhiteAlpha(0.98, 1.0));
            painter.setPen(QPen(NSColorVTExtension::colorWithWhiteAlpha(0.9, 1.0), 1));
            NSBezierPathVTExtension::strokeInside(painter, *path);
        }
    }
    QLabel::paintEvent(event);
}
