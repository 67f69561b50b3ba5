#pragma once
// The light secondary push button used beside the blue primary one: a
// white-to-near-white rounded face with a grey outline and a dark translucent
// title. Press tracking, target and action are the platform button's
// (clicked()); the face, image and title are drawn here. Every gray button
// redraws at once when any window becomes or stops being the active one.
// Geometry is in widget coordinates (the button is flipped).

#include "Categories/ZVShadow.h"

#include <QImage>
#include <QPushButton>

class ZVGrayButton : public QPushButton
{
    Q_OBJECT
public:
    explicit ZVGrayButton(QWidget *parent = nullptr);

    qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius) { m_cornerRadius = radius; }
    int controlSize() const { return m_controlSize; }
    void setControlSize(int size) { m_controlSize = size; }
    // 0 no image, 1 image only, 2 image left of the title, 3 right of it,
    // higher values the other placements (image above or below the title).
    int imagePosition() const { return m_imagePosition; }
    void setImagePosition(int position);
    QImage image() const { return m_image; }
    void setImage(const QImage &image);
    void setTitle(const QString &title) { setText(title); }
    QString title() const { return text(); }

    // Title width plus the push button's padding, as the plain button fits.
    qreal fittingWidth() const;
    void sizeToFit();
    static bool isFlipped() { return true; }
    QColor textColor() const;
    ZVShadow shadow(float alpha) const;
    QRectF imageRectForBounds(const QRectF &bounds) const;
    QRectF titleRectForBounds(const QRectF &bounds) const;
    // The opacity the image is drawn with in the current state.
    qreal imageFraction() const;

    void drawRect(QPainter &painter);
    void drawBackgroundFrame(QPainter &painter);
    void drawImage(QPainter &painter);
    void drawTitle(QPainter &painter);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_cornerRadius = 4.6;
    int m_controlSize = 0;
    int m_imagePosition = 0;
    QImage m_image;
};
