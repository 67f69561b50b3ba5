#pragma once
// The overview page of the open phone, shown for the phone's own sidebar row:
// entrance tiles for the phone's content rows above, and the summary of its
// storage and battery (TDDeviceView) along the bottom. Clicking a tile
// selects that row in the sidebar (expanding the phone's row first when it is
// collapsed).
//
// Figures: the disk totals and the battery come from the device client's
// disk-space answer; the category sizes are measured from the phone's
// libraries (TDDeviceStorageMeter). Sizes the phone cannot tell (apps, cache)
// are shown as not known, and "other" is what the used space holds beyond the
// measured categories; nothing is estimated. A failed answer, or a category
// that could not be measured again, keeps the figures shown before. Figures
// are asked for when the page is set up for its phone and each time its view
// is shown; answers after the page is gone are dropped.
//
// The main window hands the page its row with setProperty("model", …) on
// every selection. Main thread.

#include "content/ZVRightViewController.h"
#include "home/TDDeviceStorageMeter.h"
#include "home/TDHomeToolbarView.h"
#include "sidebar/ZVMasterSidebarViewModel.h"

#include <QVariantMap>
#include <optional>

class TDDeviceView;
class TDEntranceView;
class ZVGenericDevice;

class TDDeviceViewController : public ZVRightViewController
{
    Q_OBJECT
    Q_PROPERTY(ZVMasterSidebarViewModel::Pointer model READ model WRITE setModel)
public:
    static constexpr qreal DeviceViewHeight = 199;

    Q_INVOKABLE explicit TDDeviceViewController(QObject *parent = nullptr);
    ~TDDeviceViewController() override;

    ZVMasterSidebarViewModel::Pointer model() const { return m_model; }
    void setModel(const ZVMasterSidebarViewModel::Pointer &model);

    TDDeviceView *deviceView() const { return m_deviceView; }
    TDEntranceView *entitiesView() const { return m_entitiesView; }
    QWidget *toolbarView() const override;
    TDHomeToolbarView *navbarView() const { return m_navbarView; }

    void setDeviceDone() override;
    void getDeviceInfo();
    void viewWillAppear();
    void viewDidAppear();
    void layoutSubView() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyFigures();

    ZVMasterSidebarViewModel::Pointer m_model;
    TDDeviceView *m_deviceView = nullptr;
    TDEntranceView *m_entitiesView = nullptr;
    // The window may take the toolbar into its title bar and delete it first.
    QPointer<TDHomeToolbarView> m_navbarView;
    TDDeviceStorageMeter *m_meter = nullptr;
    std::optional<QVariantMap> m_diskInfo;
    std::optional<TDDeviceStorageMeter::Measurement> m_measurement;
};
