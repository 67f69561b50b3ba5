#pragma once
// A plain view that behaves as a two-state check box drawn from two images:
// the unchecked icon while the state is not 1, the checked one while it is 1,
// in the lower-left corner, faded while disabled. A release of the mouse on
// an enabled check box toggles it and then calls the action on the target
// with the check box as its argument (when the target has that member).
// Setting the state from code never calls the action. A new check box is
// disabled. The two icons are shared by every check box.

#include "Views/ZVTargetAction.h"

#include <QImage>
#include <QWidget>

class ZVCheckboxButton : public QWidget
{
    Q_OBJECT
public:
    explicit ZVCheckboxButton(QWidget *parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage &image) { m_image = image; }
    QImage alternateImage() const { return m_alternateImage; }
    void setAlternateImage(const QImage &image) { m_alternateImage = image; }
    qint64 state() const { return m_state; }
    void setState(qint64 state);

    QObject *target() const { return m_targetAction.target(); }
    void setTarget(QObject *target) { m_targetAction.setTarget(target); }
    QByteArray action() const { return m_targetAction.action(); }
    void setAction(const QByteArray &action) { m_targetAction.setAction(action); }

    static QImage sharedUncheckedIcon();
    static QImage sharedCheckedIcon();

    void drawRect(QPainter &painter);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    static void loadSharedIcons();

    QImage m_image;
    QImage m_alternateImage;
    qint64 m_state = 0;
    ZVTargetAction m_targetAction;
};
