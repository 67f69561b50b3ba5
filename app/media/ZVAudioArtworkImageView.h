#pragma once
// The album picture of the player bar: the picture scaled into the view,
// then a thin border just inside the bounds, drawn with a soft shadow.

#include <QImage>
#include <QWidget>

class ZVAudioArtworkImageView : public QWidget
{
    Q_OBJECT
public:
    explicit ZVAudioArtworkImageView(QWidget *parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage &image);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
};
