/*
 * Draws a button's title from two prepared attributed strings, one for the normal and one for the
 * pressed state. The setters store their value and call updateColorText(), which rebuilds both
 * strings; painting only picks one of them.
 */
#include "Views/Buttons/ZVTextButton.h"

#include "Categories/NSColor+TandemoTheme.h"
#include "Views/ZVViewDrawing.h"

#include <QPainter>

ZVTextButton::ZVTextButton(QWidget *parent) : QPushButton(parent)
{
    setFlat(true);
    setFocusPolicy(Qt::NoFocus);
    setTextColor(NSColorTandemoTheme::TDControlTextColor());
}

void ZVTextButton::setTextColor(const QColor &color)
{
    // The validity test lets an invalid colour through even when the stored one is invalid too, so
    // that updateColorText() can put the default in its place.
    if (color == m_textColor && m_textColor.isValid())
        return;
    m_textColor = color;
    updateColorText();
}

void ZVTextButton::setHighlightTextColor(const QColor &color)
{
    if (color == m_highlightTextColor && m_highlightTextColor.isValid())
        return;
    m_highlightTextColor = color;
    updateColorText();
}

void ZVTextButton::setTitle(const QString &title)
{
    if (title == text())
        return;
    // The drawn strings are copies of the text, so setText() without the rebuild would leave the
    // old title on screen.
    setText(title);
    updateColorText();
}

void ZVTextButton::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    updateColorText();
}

void ZVTextButton::updateColorText()
{
    if (!m_textColor.isValid())
        m_textColor = NSColorTandemoTheme::TDControlTextColor();
    if (!m_highlightTextColor.isValid())
        m_highlightTextColor = Qt::black;
    ZVParagraphStyle style;
    style.alignment = m_alignment;
    style.lineBreakMode = ZVParagraphStyle::ByClipping;
    QVariantMap attributes{{NSParagraphStyleAttributeName, QVariant::fromValue(style)}, {NSFontAttributeName, font()}};
    attributes.insert(NSForegroundColorAttributeName, m_textColor);
    m_attributedTitle = ZVAttributedString(text(), attributes);
    // Inserting under the same key replaces the normal colour, so the two strings differ in
    // nothing but colour.
    attributes.insert(NSForegroundColorAttributeName, m_highlightTextColor);
    m_attributedAlternateTitle = ZVAttributedString(text(), attributes);
    update();
}

void ZVTextButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const ZVAttributedString &title = isDown() ? m_attributedAlternateTitle : m_attributedTitle;
    const QSizeF size = ZVViewDrawing::attributedSize(title);
    // Centred vertically: text 16 high in a button 30 high starts at y = 7.
    ZVViewDrawing::drawAttributedString(painter, title,
                                        QRectF(0, (height() - size.height()) / 2, width(), size.height()));
}
