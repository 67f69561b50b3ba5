#pragma once
// A lightweight button drawn in a plain view: a rounded bordered box with an
// optional image and a one-line title. It holds the look and the pressed
// state and sends no action itself; the popup button derives from it. A press
// while enabled highlights it until the release. Geometry is bottom-left.
//
// Only setImage() redraws; the other setters store their value and the owner
// asks for the repaint.

#include <QFont>
#include <QImage>
#include <QMarginsF>
#include <QWidget>
#include <optional>

#include "Categories/ZVAttributedString.h"

class ZVBaseButton : public QWidget
{
    Q_OBJECT
public:
    // top, left, bottom, right
    struct EdgeInsets
    {
        qreal top = 0, left = 8, bottom = 0, right = 8;
        bool operator==(const EdgeInsets &) const = default;
    };

    explicit ZVBaseButton(QWidget *parent = nullptr);

    bool isHighlighted() const { return m_highlight; }
    bool border() const { return m_border; }
    void setBorder(bool border) { m_border = border; }
    qint32 imagePosition() const { return m_imagePosition; }
    void setImagePosition(qint32 position) { m_imagePosition = position; }
    qint64 tag() const { return m_tag; }
    void setTag(qint64 tag) { m_tag = tag; }
    qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius) { m_cornerRadius = radius; }
    std::optional<QFont> font() const { return m_font; }
    void setFont(const std::optional<QFont> &font) { m_font = font; }
    QImage image() const { return m_image; }
    void setImage(const QImage &image);
    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    Qt::Alignment titleAlignment() const { return m_titleAlignment; }
    void setTitleAlignment(Qt::Alignment alignment) { m_titleAlignment = alignment; }
    EdgeInsets imageEdgeInsets() const { return m_imageEdgeInsets; }
    void setImageEdgeInsets(const EdgeInsets &insets) { m_imageEdgeInsets = insets; }

    // The frame in the superview, bottom-left; each value truncated toward zero.
    void setFrame(const QRectF &frame);
    QRectF frame() const;

    ZVAttributedString attributedTitleString() const;
    QRectF imageRect() const;
    QRectF titleRect() const;
    QSizeF titleSize() const;

    virtual void drawRect(QPainter &painter);
    void drawBorder(QPainter &painter);
    void drawImage(QPainter &painter);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_highlight = false;
    bool m_border = true;
    qint32 m_imagePosition = 2;
    qint64 m_tag = 0;
    qreal m_cornerRadius = 4.6;
    std::optional<QFont> m_font;
    QImage m_image;
    QString m_title;
    Qt::Alignment m_titleAlignment = Qt::AlignLeft;
    EdgeInsets m_imageEdgeInsets;
};
