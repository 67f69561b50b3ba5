#pragma once
// Told to a page when the main window takes it out of the right pane or has
// just placed it there; the argument is the window, as the page sees it.
// Both operations are optional: a page that does not adopt the protocol, or
// adopts it and leaves an operation at its default, is told nothing.

class ZVPageHost;

class TDMasterWindowControllerDelegate
{
public:
    virtual ~TDMasterWindowControllerDelegate() = default;
    virtual void masterWindowControllerScheduleChildViewWillDisappear(ZVPageHost *controller) { (void)controller; }
    virtual void masterWindowControllerScheduleChildViewDidAppear(ZVPageHost *controller) { (void)controller; }
};
