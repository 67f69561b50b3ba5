#pragma once
// The application's table of default settings. Registered once per process,
// before anything reads a setting: a value the user stored always wins, and
// removing it brings the registered one back. The same values are the initial
// values of the defaults controllers that preference controls bind to.

#include <QVariantMap>

class Prefs
{
public:
    static void registerUserDefaults();

    // The standard-defaults table (24 keys) and the app-group table.
    static QVariantMap standardDefaults();
    static QVariantMap appGroupDefaults();
};
