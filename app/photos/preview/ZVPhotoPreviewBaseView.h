#pragma once
// The root view of the photo preview. It paints white, turns Escape, the
// arrow keys and Ctrl+I (the desktop's Command-I; any other modifier drops it)
// into delegate calls, tells the delegate when the mouse is over the left or
// right edge strip (150 points wide, below the top 45 points) so the
// previous/next buttons can show, and swallows every other mouse, wheel and
// key event so nothing below the preview reacts. The delegate is held weakly.
// Main thread.

#include "photos/preview/ZVPhotoPreviewBaseViewDelegate.h"

#include "platform/ZVWeakDelegate.h"

#include <QWidget>

class ZVPhotoPreviewBaseView : public QWidget
{
    Q_OBJECT
public:
    explicit ZVPhotoPreviewBaseView(QWidget *parent = nullptr);

    ZVPhotoPreviewBaseViewDelegate *delegate() const;
    void setDelegate(ZVPhotoPreviewBaseViewDelegate *delegate);

    // Whether a bottom-left point of this view lies in one of the side strips.
    bool isInSideStrip(const QPointF &point) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    ZVWeakDelegate<ZVPhotoPreviewBaseViewDelegate> m_delegate;
};
