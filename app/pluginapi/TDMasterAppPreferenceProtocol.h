#pragma once
// What a page of its own in the preferences window offers on the instance
// side: its view. Its title and toolbar icon are class-side operations carried
// by the class's TDPluginClass. Header-only.

class QWidget;

class TDMasterAppPreferenceProtocol
{
public:
    virtual ~TDMasterAppPreferenceProtocol() = default;
    virtual QWidget *view() = 0;
};
