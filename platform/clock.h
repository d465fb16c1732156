#pragma once
#include <ctime>

namespace orv {

// The calendar clock: local date and time of day, to the second, and the time
// as a fraction of days for measuring elapsed time.
std::tm CurrentDateTime();
double CurrentDays();

// Tests fix the clock: t is returned by CurrentDateTime() and CurrentDays()
// follows it; stepSeconds is added after every reading.
void SetClockForTesting(const std::tm& t, double stepSeconds);
void ClearClockForTesting();

}  // namespace orv
