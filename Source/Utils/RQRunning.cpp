/*
 * Answers version questions from a single number, which is either the build's constant or an
 * override held in two atomics. Both the named release checks and the plain comparisons read it
 * through RQRunningToolkitVersion(), so an override reaches them all.
 */
#include "Utils/RQRunning.h"

#include <atomic>
#include <cmath>

namespace {

// This build behaves like the newest release the checks know of and later.
constexpr double kToolkitVersion = 1671.0;

std::atomic<bool> g_overridden{false};
std::atomic<double> g_override{0.0};

// With an override of 1343.7 the integer part is 1343, so the check against 1343 holds and the one
// against 1404 fails.
bool integerPartAtLeast(double threshold)
{
    return std::trunc(RQRunningToolkitVersion()) >= threshold;
}

} // namespace

double RQRunningToolkitVersion()
{
    return g_overridden.load() ? g_override.load() : kToolkitVersion;
}

void RQSetRunningToolkitVersionOverride(std::optional<double> version)
{
    // The number goes in before the flag, so a reader that sees a first override switched on does
    // not get the initial 0.0.
    g_override.store(version.value_or(0.0));
    g_overridden.store(version.has_value());
}

bool RQRunningLion()
{
    return integerPartAtLeast(1138);
}

bool RQRunningMavericks()
{
    return integerPartAtLeast(1265);
}

bool RQRunningYosemite()
{
    return integerPartAtLeast(1343);
}

bool RQRunningElCapitan()
{
    return integerPartAtLeast(1404);
}

bool RQRunningSierra()
{
    return integerPartAtLeast(1504);
}

bool RQRunningHighSierra()
{
    return integerPartAtLeast(1561);
}

// Comparisons with a NaN are false, as they should be.
bool RQRunningVersionLaterThan(double version)
{
    return RQRunningToolkitVersion() > version;
}

bool RQRunningVersionLaterThanAndEqualTo(double version)
{
    return RQRunningToolkitVersion() >= version;
}

bool RQRunningVersionEarlierThan(double version)
{
    return RQRunningToolkitVersion() < version;
}

bool RQRunningVersionEarlierThanAndEqualTo(double version)
{
    return RQRunningToolkitVersion() <= version;
}
