// Date-time values of the records: float64 days since 30 December 1899, the fraction being
// the time of day. For negative values the integer part is the day and the fraction's absolute
// value the time (-1.25 is 29 December 1899, 06:00).
#pragma once

#include <cstdint>
#include <optional>

namespace tiberlan::records {

struct CivilDateTime {
    int year = 1899;  // 1..9999
    int month = 12;   // 1..12
    int day = 30;     // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;

    friend bool operator==(const CivilDateTime&, const CivilDateTime&) = default;
};

inline constexpr int kMinYear = 1;
inline constexpr int kMaxYear = 9999;

// Calendar date and time of a day count, to the nearest millisecond. nullopt for NaN,
// infinities and values outside the years 1..9999.
std::optional<CivilDateTime> fromDayCount(double value);

// Day count of a calendar date and time; nullopt when a field is out of its range.
std::optional<double> toDayCount(const CivilDateTime& dt);

// Day number relative to 30 December 1899 of a valid calendar date; nullopt otherwise.
std::optional<std::int64_t> dayNumber(int year, int month, int day);

bool isLeapYear(int year);
int daysInMonth(int year, int month);  // 0 for a month outside 1..12

// ISO weekday of a valid day count: 1 Monday .. 7 Sunday; nullopt as for fromDayCount.
std::optional<int> isoWeekday(double value);

}  // namespace tiberlan::records
