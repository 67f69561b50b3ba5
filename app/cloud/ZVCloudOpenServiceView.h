#pragma once
// The cloud page while logged out: the cloud picture, the service's title
// and introduction, and one button that starts the login-service sheet (the
// page sets its target). The button fits its title and keeps 24 points from
// the right edge and 17 from the bottom whatever the panel's width. Laid out
// with the origin at the bottom left on every resize. Main thread.

#include "Views/Buttons/ZVButton.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

class ZVCloudOpenServiceView : public QWidget
{
    Q_OBJECT
public:
    explicit ZVCloudOpenServiceView(QWidget *parent = nullptr);

    ZVButton *openCloudSvrBtn() const { return m_openCloudSvrBtn; }
    QLabel *cloudImage() const { return m_cloudImage; }
    QLabel *serviceTitle() const { return m_serviceTitle; }
    QLabel *introduction() const { return m_introduction; }

    void resizeSubviewsWithOldSize();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointer<QLabel> m_cloudImage;
    QPointer<QLabel> m_serviceTitle;
    QPointer<QLabel> m_introduction;
    QPointer<ZVButton> m_openCloudSvrBtn;
};
