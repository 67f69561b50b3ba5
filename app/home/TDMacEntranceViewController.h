#pragma once
// The page shown for the sidebar's Mac group row: one entrance tile per row of
// the group and a bottom bar that counts them ("%ld 项"). Clicking a tile
// selects that row in the sidebar (expanding the group first when it is
// collapsed), so the main window shows the row's page.
//
// The main window hands the page its row with setProperty("model", …) each
// time the row is selected; the tiles are laid out again each time the page's
// view is about to be shown. Main thread.

#include "content/ZVRightViewController.h"
#include "home/TDHomeToolbarView.h"
#include "sidebar/ZVMasterSidebarViewModel.h"

class TDEntranceView;
class TDMacEntranceCountView;

class TDMacEntranceViewController : public ZVRightViewController
{
    Q_OBJECT
    Q_PROPERTY(ZVMasterSidebarViewModel::Pointer model READ model WRITE setModel)
public:
    Q_INVOKABLE explicit TDMacEntranceViewController(QObject *parent = nullptr);
    ~TDMacEntranceViewController() override;

    ZVMasterSidebarViewModel::Pointer model() const { return m_model; }
    void setModel(const ZVMasterSidebarViewModel::Pointer &model);

    TDEntranceView *entranceView() const { return m_entranceView; }
    TDMacEntranceCountView *countView() const { return m_countView; }

    QWidget *toolbarView() const override;
    TDHomeToolbarView *navbarView() const { return m_navbarView; }

    void viewWillAppear();
    void layoutSubView() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ZVMasterSidebarViewModel::Pointer m_model;
    TDEntranceView *m_entranceView = nullptr;
    TDMacEntranceCountView *m_countView = nullptr;
    // The window may take the toolbar into its title bar and delete it first.
    QPointer<TDHomeToolbarView> m_navbarView;
};
