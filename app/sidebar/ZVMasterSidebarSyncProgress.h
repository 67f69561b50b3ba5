#pragma once
// The photo sync shown on the sidebar's phone photos row: the row turns busy
// when the sync engine starts, shows the ratio done while it runs (with the
// photo count asked of the phone again, and remembered, at each step) and
// turns idle when the engine completes.
//
// The sync engine may post from its own thread; the row changes on the main
// thread, and nothing changes once this object (and so its controller) is
// gone. Belongs to its sidebar view controller alone and reads the phone and
// the rows through it.

#include <QObject>

class ZVMasterSidebarViewController;

class ZVMasterSidebarSyncProgress : public QObject
{
    Q_OBJECT

public:
    // Observes the sync engine from now on.
    explicit ZVMasterSidebarSyncProgress(ZVMasterSidebarViewController *owner);
    ~ZVMasterSidebarSyncProgress() override;

private:
    void detectingSyncStart();
    void detectingSyncEnd();
    void processRateUpdate(double ratio);

    ZVMasterSidebarViewController *m_owner;
};
