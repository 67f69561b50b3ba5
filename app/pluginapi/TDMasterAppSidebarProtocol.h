#pragma once
// What a page of its own in the main window's sidebar offers, on the instance
// side: its view and the view shown in the title bar while it is shown. The
// class side (title, URL, icons, and making the page with the main window
// controller as its delegate) is carried by the class's TDPluginClass.
// Header-only, so plug-ins need nothing of the application's library.

class QWidget;

class TDMasterAppSidebarProtocol
{
public:
    virtual ~TDMasterAppSidebarProtocol() = default;
    virtual QWidget *view() = 0;
    virtual QWidget *toolbarView() = 0;
};
