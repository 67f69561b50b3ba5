#pragma once
// The sidebar's root view: the table of sidebar rows in its scroll view and,
// along the bottom edge, the summary of the open phone. While the device view
// is shown the table sits above it (145 points for the maker's phones, 116
// for others); hidden, the table takes the whole height. The controller calls
// resizeSubviewsWithOldSize after showing or hiding the device view; a
// resize does the same. Main thread only.

#include "Views/ZVCustomDrawBGView.h"

class ZVMasterSidebarTableView;
class ZVMasterSidebarScrollView;
class ZVLeftDeviceView;

class ZVMasterSidebarView : public ZVCustomDrawBGView
{
    Q_OBJECT
public:
    explicit ZVMasterSidebarView(QWidget *parent = nullptr);
    ~ZVMasterSidebarView() override;

    ZVMasterSidebarTableView *tableView() const { return m_tableView; }
    ZVLeftDeviceView *deviceView() const { return m_deviceView; }
    ZVMasterSidebarScrollView *scrollView() const { return m_scrollView; }

    // The device view's height for the phone it shows.
    qreal deviceViewHeight() const;
    void resizeSubviewsWithOldSize(const QSize &oldSize);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    ZVMasterSidebarTableView *m_tableView = nullptr;
    ZVLeftDeviceView *m_deviceView = nullptr;
    ZVMasterSidebarScrollView *m_scrollView = nullptr;
};
