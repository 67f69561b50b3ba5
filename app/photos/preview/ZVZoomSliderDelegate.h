#pragma once
// What the zoom slider tells its owner: a drag or release on the knob
// (zoomAction), a click on the minus sign (zoomOutAction) or on the plus sign
// (zoomInAction). Every operation is optional; the default does nothing.

class ZVZoomSlider;

class ZVZoomSliderDelegate
{
public:
    virtual ~ZVZoomSliderDelegate() = default;
    virtual void zoomInAction(ZVZoomSlider *slider) { (void)slider; }
    virtual void zoomOutAction(ZVZoomSlider *slider) { (void)slider; }
    virtual void zoomAction(ZVZoomSlider *slider) { (void)slider; }
};
