/*
 * Shows a fixed message in the page's empty view and takes nothing but the toolbar title from the
 * row it is given. The constructor sets up everything else, so changing rows touches just that
 * title.
 */
#include "home/TDPageNotAvailableViewController.h"

#include "Views/ZVEmptyView.h"
#include "platform/Localization.h"

TDPageNotAvailableViewController::TDPageNotAvailableViewController(QObject *parent)
    : ZVRightViewController(parent), m_navbarView(new TDHomeToolbarView())
{
    m_navbarView->setToolbarTitleString(QLatin1String(""));
    // Comes first: the calls below use the empty view without a null check.
    showEmptyDataViewShowPathView(false);
    // Nothing can be dropped on a page that is not there.
    emptyDataView()->setAcceptDrops(false);
    emptyDataView()->setTitle(platform::L(QStringLiteral("SidebarPageNotAvailable")));
}

TDPageNotAvailableViewController::~TDPageNotAvailableViewController()
{
    delete m_navbarView;
}

void TDPageNotAvailableViewController::setModel(const ZVMasterSidebarViewModel::Pointer &model)
{
    m_model = model;
    // The toolbar may already have been deleted by the window that took it over; the row is stored
    // all the same.
    if (m_navbarView)
        m_navbarView->setToolbarTitleString(model ? model->nodeTitle() : QLatin1String(""));
}

QWidget *TDPageNotAvailableViewController::toolbarView() const
{
    return m_navbarView;
}

QString TDPageNotAvailableViewController::message() const
{
    // Gives an empty text when there is no empty view.
    return emptyDataView() ? emptyDataView()->title() : QString();
}
