#pragma once
// The page shown for a sidebar row whose own page this version does not have
// yet (the phone's photos, music, videos, downloads, files and clipboard, the
// computer's photos): the row's title in the toolbar and, in place of a blank
// pane, the empty view saying that the page is not available. It holds
// nothing of the phone, so one page serves every such row and survives eject.
//
// The main window hands the page the row with setProperty("model", …) each
// time it shows it. Main thread.

#include "content/ZVRightViewController.h"
#include "home/TDHomeToolbarView.h"
#include "sidebar/ZVMasterSidebarViewModel.h"

class TDPageNotAvailableViewController : public ZVRightViewController
{
    Q_OBJECT
    Q_PROPERTY(ZVMasterSidebarViewModel::Pointer model READ model WRITE setModel)
public:
    Q_INVOKABLE explicit TDPageNotAvailableViewController(QObject *parent = nullptr);
    ~TDPageNotAvailableViewController() override;

    ZVMasterSidebarViewModel::Pointer model() const { return m_model; }
    void setModel(const ZVMasterSidebarViewModel::Pointer &model);

    QWidget *toolbarView() const override;
    TDHomeToolbarView *navbarView() const { return m_navbarView; }
    // The text the empty view shows.
    QString message() const;

private:
    ZVMasterSidebarViewModel::Pointer m_model;
    // The window may take the toolbar into its title bar and delete it first.
    QPointer<TDHomeToolbarView> m_navbarView;
};
