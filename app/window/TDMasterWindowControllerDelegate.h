#pragma once
// Told to a page when the main window takes it out of the right pane or has
// just placed it there. Both operations are optional: a page that does not
// adopt the protocol, or adopts it and leaves an operation at its default, is
// told nothing.

class TDMasterWindowController;

class TDMasterWindowControllerDelegate
{
public:
    virtual ~TDMasterWindowControllerDelegate() = default;
    virtual void masterWindowControllerScheduleChildViewWillDisappear(TDMasterWindowController *controller)
    {
        (void)controller;
    }
    virtual void masterWindowControllerScheduleChildViewDidAppear(TDMasterWindowController *controller)
    {
        (void)controller;
    }
};
