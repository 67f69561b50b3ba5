#pragma once
// The borderless arrow laid over the left (previous) or right (next) edge of
// the previewed picture. It sends its action to its target as soon as it is
// pressed, once per press, not on release; the pressed state looks the same.
// The target is held weakly and the action is an invokable member taking the
// sender (QObject*). Main thread.

#include "Views/ZVTargetAction.h"

#include <QByteArray>
#include <QWidget>

class ZVPhotoPreviewSlideButton : public QWidget
{
    Q_OBJECT
public:
    explicit ZVPhotoPreviewSlideButton(QWidget *parent = nullptr);

    bool arrowLeft() const { return m_arrowLeft; }
    void setArrowLeft(bool left);
    QObject *target() const { return m_targetAction.target(); }
    void setTarget(QObject *target) { m_targetAction.setTarget(target); }
    QByteArray action() const { return m_targetAction.action(); }
    void setAction(const QByteArray &action) { m_targetAction.setAction(action); }
    bool isMouseDown() const { return m_mouseDown; }

    // The image resource drawn for the given side.
    static QString imageNameForArrowLeft(bool left);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_arrowLeft = false;
    ZVTargetAction m_targetAction;
    bool m_mouseDown = false;
};
