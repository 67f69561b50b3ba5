#pragma once
// The page side of the path bar: asked to open the folder of a component, from
// clickEnclosingDirectory() and when a drag has hovered over a component.
// Ordinary clicks come through the bar's clicked() signal instead.

class ZVPathViewComponentCell;

class ZVPathViewDelegate
{
public:
    virtual ~ZVPathViewDelegate() = default;
    virtual void pathbarClicked(ZVPathViewComponentCell *) {}
};
