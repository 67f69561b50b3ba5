#pragma once
// An on/off switch drawn from two pictures, always 41 by 30. Its value is
// state() (1 on, anything else off). A mouse release flips it; every real
// change from a click or from setState() redraws it and queues one call of
// the action on the target (with the switch), which therefore runs after the
// code that changed the state has returned. setStateCallTarget(…, false)
// changes the value silently.

#include "Views/ZVTargetAction.h"

#include <QImage>
#include <QPushButton>

class ZVSwitchButton : public QPushButton
{
    Q_OBJECT
public:
    explicit ZVSwitchButton(QWidget *parent = nullptr);
    // The origin is kept; the size is always 41 by 30.
    explicit ZVSwitchButton(const QRect &frame, QWidget *parent = nullptr);

    static constexpr int kWidth = 41;
    static constexpr int kHeight = 30;

    qint64 state() const { return m_state; }
    void setState(qint64 state) { setStateCallTarget(state, true); }
    void setStateCallTarget(qint64 state, bool callTarget);

    void setTarget(QObject *target) { m_targetAction.setTarget(target); }
    QObject *target() const { return m_targetAction.target(); }
    void setAction(const QByteArray &action) { m_targetAction.setAction(action); }
    QByteArray action() const { return m_targetAction.action(); }

    void setFrame(const QRect &frame);
    int controlSize() const { return m_controlSize; }
    void setControlSize(int size) { m_controlSize = size; }
    static bool isFlipped() { return false; }
    // The picture for the current state.
    QImage currentImage() const;
    void drawRect(QPainter &painter);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    ZVTargetAction m_targetAction;
    qint64 m_state = 0;
    int m_controlSize = 0;
};
