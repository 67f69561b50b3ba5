#pragma once
// The voice icon of a collapsed note: its normal, pressed and disabled
// images; a click inside it calls the action on the target with the icon.

#include "Views/ZVTargetAction.h"

#include <QWidget>

class QNRightCollapseVoiceImageView : public QWidget
{
    Q_OBJECT
public:
    explicit QNRightCollapseVoiceImageView(QWidget *parent = nullptr);

    ZVTargetAction &targetAction() { return m_targetAction; }
    bool enable() const { return m_enable; }
    void setEnable(bool enable);
    void clickAction();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    ZVTargetAction m_targetAction;
    bool m_enable = true;
    bool m_mouseDown = false;
};
