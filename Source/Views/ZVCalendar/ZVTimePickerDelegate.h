#pragma once
// Told when stepping the time picker's hour crosses midnight, so that the
// owner can move its date by one day.

class ZVTimePickerDelegate
{
public:
    virtual ~ZVTimePickerDelegate() = default;
    // The hour was stepped from 11 PM to 12 AM.
    virtual void didTimeGoesToNextDay() = 0;
    // The hour was stepped from 12 AM to 11 PM.
    virtual void didTimeGoesToPreviousDay() = 0;
};
