/*
 * Builds the country list and the arrow popover around it, and passes the current country on to
 * the list.
 */
#include "cloud/login/ZVPRCountrySelectViewController.h"

#include "Utils/ZVLogger.h"

ZVPRCountrySelectViewController::ZVPRCountrySelectViewController(QObject *parent) : QObject(parent)
{
    // At 40 points per row, a height of 278 shows six full rows and 38 points of the seventh, when
    // unscrolled.
    m_selectView = new ZVCountrySelectView(QRect(0, 0, 212, 278));
    // The controller owns the popover; a new opening replaces both.
    m_popover = new ZVArrowPopover(m_selectView, this, this);
    m_popover->setAnimates(false);
    m_popover->setBorderWidth(0);
    m_popover->setArrowWidth(15);
    m_popover->setArrowHeight(6);
    m_popover->setArrowMargin(20);
    m_popover->setCornerRadius(6);
    m_popover->setViewMargin(0);
    m_popover->setBackgroundColor(Qt::white);
    m_popover->setPosition(ZVArrowPopoverPosition(1));
}

void ZVPRCountrySelectViewController::refreshCountrySelectionWithCodeAndCountryENName(const QString &code,
                                                                                      const QString &countryENName)
{
    // The guarded pointer turns null when the list is destroyed, and a late refresh then does
    // nothing.
    if (m_selectView)
        m_selectView->refreshSelectionViewWithCodeAndCountryENName(code, countryENName);
}

void ZVPRCountrySelectViewController::popoverDidClose(ZVArrowPopover *)
{
    // Closing is only logged; the list and popover pointers stay as they are.
    ZVLogger::debug(QStringLiteral("popoverDidClose"));
}
