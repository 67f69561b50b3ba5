#pragma once
// The country popover of the login sheet: a 212 x 278 list of countries
// (ZVCountrySelectView) in an arrow popover hanging below the anchor point.
// A fresh controller, list and database read serve each opening; the sheet
// shows the popover and closes it when a country is chosen, and an outside
// click closes it too. The controller owns its popover.

#include "Views/ZVArrowPopover/ZVArrowPopover.h"
#include "cloud/login/ZVCountrySelectView.h"

#include <QObject>
#include <QPointer>

class ZVPRCountrySelectViewController : public QObject
{
    Q_OBJECT
public:
    explicit ZVPRCountrySelectViewController(QObject *parent = nullptr);

    ZVArrowPopover *popover() const { return m_popover; }
    void setPopover(ZVArrowPopover *popover) { m_popover = popover; }
    ZVCountrySelectView *selectView() const { return m_selectView; }

    void refreshCountrySelectionWithCodeAndCountryENName(const QString &code, const QString &countryENName);

    Q_INVOKABLE void popoverDidClose(ZVArrowPopover *popover);

private:
    QPointer<ZVCountrySelectView> m_selectView;
    QPointer<ZVArrowPopover> m_popover;
};
