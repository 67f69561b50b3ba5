#pragma once
// The spinning mark of a tile whose file is being downloaded: a picture that
// turns clockwise once a second, without end, until stopLoading(). It never
// takes a click. Main thread.

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

class ZVAttachmentProgressBar : public QWidget
{
    Q_OBJECT
public:
    explicit ZVAttachmentProgressBar(QWidget *parent = nullptr);

    void startLoading();
    void stopLoading();
    bool isLoading() const;
    // The rotation under way (degrees, 0 to -360), for whoever draws or checks it.
    QVariantAnimation *rotateAnimation() const { return m_rotation; }
    double angle() const { return m_angle; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<QVariantAnimation> m_rotation;
    double m_angle = 0;
};
