#pragma once
// The content of the invalid-login window, laid out once for 471 x 174
// points from the bottom left: the icon, the title and an introduction
// (lines 6 points apart, wrapping inside 326 points), Cancel and a blue OK.
// Main thread.

#include "Views/Buttons/ZVButton.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

class ZVInvalidTokenView : public QWidget
{
    Q_OBJECT
public:
    explicit ZVInvalidTokenView(const QRectF &frame, QWidget *parent = nullptr);

    ZVButton *cancelBtn() const { return m_cancelBtn; }
    ZVButton *okBtn() const { return m_okBtn; }
    QLabel *icon() const { return m_icon; }
    QLabel *title() const { return m_title; }
    QLabel *introduction() const { return m_introduction; }

private:
    QPointer<QLabel> m_icon;
    QPointer<QLabel> m_title;
    QPointer<QLabel> m_introduction;
    QPointer<ZVButton> m_cancelBtn;
    QPointer<ZVButton> m_okBtn;
};
