#pragma once
// A borderless image-only button that shows its alternate image while
// pressed (and while checked, for buttons that keep a state). Target and
// action are the platform button's (clicked()).

#include <QImage>
#include <QPushButton>

class ZVImageButton : public QPushButton
{
    Q_OBJECT
public:
    explicit ZVImageButton(QWidget *parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage &image);
    QImage alternateImage() const { return m_alternateImage; }
    void setAlternateImage(const QImage &image);
    int imagePosition() const { return 1; }

    // The image drawn in the current state.
    QImage shownImage() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
    QImage m_alternateImage;
};
