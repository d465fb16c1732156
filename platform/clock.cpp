/*
 * Tells the time from the system clock, or from a held time while a test has fixed it. Both
 * readers share that held time, so a reading through either one moves it on for the other.
 */
#include "platform/clock.h"

#include <chrono>

namespace orv {
namespace {

bool fixed = false;
std::time_t fixedTime = 0;
double fixedStep = 0;

}  // namespace

std::tm CurrentDateTime() {
    std::time_t t = std::time(nullptr);
    if (fixed) {
        t = fixedTime;
        fixedTime += static_cast<std::time_t>(fixedStep);
    }
    std::tm out{};
    localtime_r(&t, &out);
    return out;
}

double CurrentDays() {
    if (fixed) {
        double d = static_cast<double>(fixedTime) / 86400.0;
        fixedTime += static_cast<std::time_t>(fixedStep);
        return d;
    }
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count() / 86400.0;
}

void SetClockForTesting(const std::tm& t, double stepSeconds) {
    // mktime takes the fields as local time and may normalise them in place, hence the copy.
    std::tm copy = t;
    fixedTime = std::mktime(&copy);
    fixedStep = stepSeconds;
    fixed = true;
}

void ClearClockForTesting() { fixed = false; }

}  // namespace orv
