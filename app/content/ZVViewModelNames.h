#pragma once
// The texts a file model shows: the name of an item as the user reads it
// (the phone's storage roots, its camera, screenshot and other known folders
// and albums, and the folders of known apps by the app's name, in the
// language of the interface) and a date as "Today", "Yesterday" or a short
// date, each with the time. It reads the model through its public members
// only and keeps no state.

#include <QDateTime>
#include <QString>

class ZVViewModel;

class ZVViewModelNames
{
public:
    static QString displayName(const ZVViewModel &model);
    // Empty for an album and for an invalid date.
    static QString dateLocalized(const QDateTime &date, bool album);
};
