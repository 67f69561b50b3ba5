#pragma once
// The cover's stop button: white title, and a white background (the cover's
// buttonBg, shown by mouseDownBlock) with a black title while pressed. The
// press and release handlers replace the library button's own, so no usage
// event is counted. The release always belongs to the press on the button,
// wherever the pointer is by then: a press on the button followed by a
// release anywhere sends the action once. Main thread only.

#include "Views/Buttons/ZVButton.h"

#include <functional>

class ZVPhotoSynnCoverButton : public ZVButton
{
    Q_OBJECT
public:
    explicit ZVPhotoSynnCoverButton(QWidget *parent = nullptr);

    std::function<void()> mouseDownBlock() const { return m_mouseDownBlock; }
    void setMouseDownBlock(std::function<void()> block) { m_mouseDownBlock = std::move(block); }
    std::function<void()> mouseUpBlock() const { return m_mouseUpBlock; }
    void setMouseUpBlock(std::function<void()> block) { m_mouseUpBlock = std::move(block); }

    void mouseDown();
    void mouseUp();
    void mouseExited();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    std::function<void()> m_mouseDownBlock;
    std::function<void()> m_mouseUpBlock;
    bool m_pressed = false;
};
