#pragma once
// The content of the logout sheet: the logout icon, the title and an
// introduction (lines 7 points apart), Cancel and a blue OK. Laid out with
// the origin at the bottom left on every resize. Main thread.

#include "Views/Buttons/ZVButton.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

class ZVCloudLogoutView : public QWidget
{
    Q_OBJECT
public:
    explicit ZVCloudLogoutView(QWidget *parent = nullptr);

    ZVButton *cancelBtn() const { return m_cancelBtn; }
    ZVButton *okBtn() const { return m_okBtn; }
    QLabel *icon() const { return m_icon; }
    QLabel *title() const { return m_title; }
    QLabel *introduction() const { return m_introduction; }

    void resizeSubviewsWithOldSize();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointer<QLabel> m_icon;
    QPointer<QLabel> m_title;
    QPointer<QLabel> m_introduction;
    QPointer<ZVButton> m_cancelBtn;
    QPointer<ZVButton> m_okBtn;
};
