#pragma once
// The plug-in's preferences page as the host sees it: the Enter key choice
// (QNPreferenceView), stored under "QNEnterKeyFun" when a button is chosen.

#include "QNPreferenceView.h"
#include "pluginapi/TDMasterAppPreferenceProtocol.h"

#include <QObject>
#include <QPixmap>
#include <QPointer>

class QNPreferenceViewController : public QObject, public TDMasterAppPreferenceProtocol
{
    Q_OBJECT
public:
    static QString preferenceTitle();
    static QPixmap preferenceIcon();

    QNPreferenceViewController();
    ~QNPreferenceViewController() override;

    QWidget *view() override { return m_preferenceView; }
    QNPreferenceView *preferenceView() const { return m_preferenceView; }
    // 1 when the sender is the collapse button, else 2.
    Q_INVOKABLE void radioButtonAction(QObject *sender);

private:
    QPointer<QNPreferenceView> m_preferenceView;
};
