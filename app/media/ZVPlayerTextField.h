#pragma once
// A passive label of the player bar (the time text): no background, border,
// editing or selection, long text clipped; it never takes the keyboard, and
// a press or release on it goes on to the bar underneath, so a click on the
// time text reaches the bar.

#include <QLabel>

class ZVPlayerTextField : public QLabel
{
    Q_OBJECT
public:
    explicit ZVPlayerTextField(const QRectF &frame, QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};
