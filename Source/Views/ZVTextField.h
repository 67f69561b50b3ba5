#pragma once
// The library's read-only one-line label: a base view that draws its text
// itself, configured like a text field (string, font, colour, alignment,
// background), with an optional 16-point icon at the left edge, a highlighted
// state (white text and icon, for selected rows), a raised style (a white
// one-point shadow under the text, for titles on bars), a fixed line height
// and sizing to the text.
//
// The drawn text is built on demand and cached; the setters listed in the
// class drop the cache. Font and alignment are read when the text is next
// built, so owners set them before or together with the text. Geometry is
// computed with the origin at the bottom left.

#include "Categories/ZVAttributedString.h"
#include "Categories/ZVParagraphStyle.h"
#include "Views/ZVBaseView.h"

#include <QFont>
#include <QImage>
#include <optional>

// The strikethrough attribute of label texts (an int; 0: no line).
inline const QString NSStrikethroughStyleAttributeName = QStringLiteral("NSStrikethrough");

class ZVTextField : public ZVBaseView
{
    Q_OBJECT
public:
    enum BackgroundStyle { BackgroundStyleNormal = 0, BackgroundStyleRaised = 2 };

    explicit ZVTextField(QWidget *parent = nullptr);

    virtual void setupCell();

    std::optional<ZVAttributedString> attrTitle() const { return m_attrTitle; }
    void setAttrTitle(const std::optional<ZVAttributedString> &text) { m_attrTitle = text; }
    std::optional<ZVAttributedString> attrTitleHighlight() const { return m_attrTitleHighlight; }
    void setAttrTitleHighlight(const std::optional<ZVAttributedString> &text) { m_attrTitleHighlight = text; }

    QString stringValue() const { return m_stringValue; }
    void setStringValue(const QString &value);
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment) { m_alignment = alignment; }
    bool drawsBackground() const { return m_drawsBackground; }
    void setDrawsBackground(bool draws) { m_drawsBackground = draws; }
    bool isHighlighted() const { return m_highlighted; }
    void setIsHighlighted(bool highlighted);
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color);
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor &color);
    QFont font() const { return m_font; }
    void setFont(const QFont &font) { m_font = font; }
    QImage icon() const { return m_icon; }
    void setIcon(const QImage &icon) { m_icon = icon; }
    int backgroundStyle() const { return m_backgroundStyle; }
    void setBackgroundStyle(int style) { m_backgroundStyle = style; }
    bool editable() const { return m_editable; }
    void setEditable(bool editable) { m_editable = editable; }
    bool selectable() const { return m_selectable; }
    void setSelectable(bool selectable) { m_selectable = selectable; }
    bool bordered() const { return m_bordered; }
    void setBordered(bool bordered) { m_bordered = bordered; }
    qint64 tag() const { return m_tag; }
    void setTag(qint64 tag) { m_tag = tag; }
    qint64 underlingStyle() const { return m_underlingStyle; }
    void setUnderlingStyle(qint64 style);
    ZVParagraphStyle::LineBreakMode lineBreakMode() const { return m_lineBreakMode; }
    void setLineBreakMode(ZVParagraphStyle::LineBreakMode mode);
    qreal lineHeight() const { return m_lineHeight; }
    void setLineHeight(qreal height);

    // The text as drawn; none without a string value.
    std::optional<ZVAttributedString> attributedStringValue();
    virtual QSizeF sizeForAttributeString(const std::optional<ZVAttributedString> &text) const;
    virtual void sizeToFit();

    void drawRect(QPainter &painter, const QRectF &dirtyRect) override;

    // The frame in the superview with the origin at the bottom left.
    QRectF frameInSuperview() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void dropPlainText() { m_attrTitle.reset(); }
    void drawIcon(QPainter &painter);
    // Keeps the top edge of a bottom-left frame where it is.
    void setSizeKeepingOrigin(const QSizeF &size);

private:
    std::optional<ZVAttributedString> m_attrTitle;
    std::optional<ZVAttributedString> m_attrTitleHighlight;
    QString m_stringValue;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    bool m_drawsBackground = false;
    bool m_highlighted = false;
    QColor m_backgroundColor = Qt::white;
    QColor m_textColor = Qt::black;
    QFont m_font;
    QImage m_icon;
    int m_backgroundStyle = 0;
    bool m_editable = false;
    bool m_selectable = false;
    bool m_bordered = false;
    qint64 m_tag = 0;
    qint64 m_underlingStyle = 0;
    ZVParagraphStyle::LineBreakMode m_lineBreakMode = ZVParagraphStyle::ByTruncatingTail;
    qreal m_lineHeight = 0;
};
