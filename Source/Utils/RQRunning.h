#pragma once
// Checks of the running toolkit's version, for code that chooses between an
// older and a newer look or behaviour. The version is a fixed number for this
// build, above every threshold below, so every check of a named release holds;
// tests can put another number in place.

#include <optional>

// The integer part of the version is compared with the release's number.
bool RQRunningLion();       // 1138
bool RQRunningMavericks();  // 1265
bool RQRunningYosemite();   // 1343
bool RQRunningElCapitan();  // 1404
bool RQRunningSierra();     // 1504
bool RQRunningHighSierra(); // 1561

// The whole number is compared; a NaN makes all four false.
bool RQRunningVersionLaterThan(double version);
bool RQRunningVersionLaterThanAndEqualTo(double version);
bool RQRunningVersionEarlierThan(double version);
bool RQRunningVersionEarlierThanAndEqualTo(double version);

// The version the checks compare with: the override when one is set, else the
// build's own number.
double RQRunningToolkitVersion();
// For tests: answer this version instead (nothing: the build's own again).
void RQSetRunningToolkitVersionOverride(std::optional<double> version);
