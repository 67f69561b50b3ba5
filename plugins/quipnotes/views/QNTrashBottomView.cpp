/*
 * Paints the background, the top line and the title straight onto the widget and leaves only the
 * button as a child. The title is looked up and measured at each paint, so its box follows the
 * current text and height, while the button's text is set once at construction.
 */
#include "views/QNTrashBottomView.h"

#include "Categories/NSColor+VTExtension.h"
#include "Categories/NSFont+Typography.h"
#include "QNBundle.h"
#include "Views/Buttons/ZVButton.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>

QNTrashBottomView::QNTrashBottomView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("QNTrashBottomView"));
    m_clearButton = new ZVButton(this);
    m_clearButton->setObjectName(QStringLiteral("QNTrashClearButton"));
    m_clearButton->setFullImageButton(false);
    m_clearButton->setTitle(QNLocalized(QStringLiteral("QNButtonTitle_ClearTrash")));
    // Empty until the first resize event places it.
    m_clearButton->setGeometry(0, 0, 0, 0);
}

// At a width of 320 the button spans 260 to 310, ten points short of the edge.
void QNTrashBottomView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Kept at the right edge whatever the width.
    m_clearButton->setGeometry(width() - 60, 7, 50, 30);
}

void QNTrashBottomView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), NSColorVTExtension::colorWithWhiteAlpha(0.98, 1.0));
    // The hairline along the top edge, where the list above ends.
    painter.fillRect(QRectF(0, 0, width(), 1), NSColorVTExtension::colorWithHex(QStringLiteral("d0d0d0")));
    const QString title = QNLocalized(QStringLiteral("QNItemID_Trash"));
    const QFont font = NSFontTypography::zorviaNormalPlusFont();
    const QFontMetricsF metrics(font);
    const qreal textHeight = metrics.height();
    // Centred by the font's height: 44 high with 20-point text starts the box at 12.
    const QRectF box(10, (height() - textHeight) / 2, metrics.horizontalAdvance(title) + 4, textHeight);
    painter.setFont(font);
    painter.setPen(QColor::fromRgbF(1.0 / 3, 1.0 / 3, 1.0 / 3));
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
}
