#pragma once
// The primary push button: always the blue face, a white title centred in
// the whole button whatever the image, and an optional image. Clicks reach
// the owner through clicked() only; nothing is counted. It redraws when the
// active window changes. Widget coordinates (flipped).

#include "Categories/ZVShadow.h"

#include <QImage>
#include <QPushButton>

class ZVBlueButton : public QPushButton
{
    Q_OBJECT
public:
    explicit ZVBlueButton(QWidget *parent = nullptr);

    qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius) { m_cornerRadius = radius; }
    QString title() const { return text(); }
    void setTitle(const QString &title) { setText(title); }
    QImage image() const { return m_image; }
    void setImage(const QImage &image) { m_image = image; }
    int imagePosition() const { return m_imagePosition; }
    void setImagePosition(int position) { m_imagePosition = position; }
    int controlSize() const { return m_controlSize; }
    void setControlSize(int size) { m_controlSize = size; }
    QColor textColor() const;

    static bool isFlipped() { return true; }
    ZVShadow shadow(float alpha) const;
    QRectF imageRectForBounds(const QRectF &bounds) const;
    QRectF titleRectForBounds(const QRectF &bounds) const;
    // Where the title is drawn: its own width, centred in the whole button.
    QRectF drawnTitleRect() const;
    void sizeToFit();

    void drawRect(QPainter &painter);
    void drawBackgroundFrame(QPainter &painter);
    void drawImage(QPainter &painter);
    void drawTitle(QPainter &painter);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_cornerRadius = 4.6;
    QImage m_image;
    int m_imagePosition = 2;
    int m_controlSize = 0;
};
