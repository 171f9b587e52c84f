/*
 * Converts between calendar dates and the record's day count, a double whose whole part counts
 * days (1970-01-01 is day 25569) and whose fraction is the time of day. dayNumber and toDayCount
 * build a count from checked fields; fromDayCount splits one back and refuses years outside
 * kMinYear..kMaxYear. isoWeekday goes through fromDayCount, so it accepts exactly the counts that
 * function accepts.
 */
#include "records/datetime.h"

#include <cmath>

namespace tiberlan::records {
namespace {

// Day number of 1970-01-01 in the record's count.
constexpr std::int64_t kUnixEpochDay = 25569;
constexpr std::int64_t kMsPerDay = 86400000;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
constexpr std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so the leap day falls last and the day-of-year formula needs
    // no leap test; January and February belong to the previous year.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
}

constexpr std::int64_t kFirstDay = daysFromCivil(kMinYear, 1, 1) + kUnixEpochDay;
constexpr std::int64_t kLastDay = daysFromCivil(kMaxYear, 12, 31) + kUnixEpochDay;
static_assert(kFirstDay == -693593 && kLastDay == 2958465);

}  // namespace

bool isLeapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(int y, int m) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12) return 0;
    return (m == 2 && isLeapYear(y)) ? 29 : kDays[m - 1];
}

std::optional<std::int64_t> dayNumber(int year, int month, int day) {
    if (year < kMinYear || year > kMaxYear || day < 1 || day > daysInMonth(year, month))
        return std::nullopt;
    return daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) +
           kUnixEpochDay;
}

std::optional<CivilDateTime> fromDayCount(double value) {
    // Checked before any conversion to an integer: NaN, infinities and huge values never
    // reach one.
    if (!std::isfinite(value) || value <= static_cast<double>(kFirstDay - 1) ||
        value >= static_cast<double>(kLastDay + 1))
        return std::nullopt;
    // trunc goes toward zero, so for a negative count the whole part is the day and the fraction's
    // magnitude the time: -1.25 gives day -1 and 0.25 * 86400000 = 21600000 ms, 06:00.
    const double whole = std::trunc(value);
    std::int64_t day = static_cast<std::int64_t>(whole);
    std::int64_t ms = std::llround(std::fabs(value - whole) * static_cast<double>(kMsPerDay));
    if (ms >= kMsPerDay) {  // rounded up to midnight: the start of the next day
        ms -= kMsPerDay;
        ++day;
    }
    // Rounding up to the next day can step past kLastDay for a value just below kLastDay + 1, so
    // the day is checked again after the carry.
    if (day < kFirstDay || day > kLastDay) return std::nullopt;
    CivilDateTime dt;
    civilFromDays(day - kUnixEpochDay, dt.year, dt.month, dt.day);
    dt.hour = static_cast<int>(ms / 3600000);
    dt.minute = static_cast<int>(ms / 60000 % 60);
    dt.second = static_cast<int>(ms / 1000 % 60);
    dt.millisecond = static_cast<int>(ms % 1000);
    return dt;
}

std::optional<double> toDayCount(const CivilDateTime& dt) {
    const auto day = dayNumber(dt.year, dt.month, dt.day);
    if (!day || dt.hour < 0 || dt.hour > 23 || dt.minute < 0 || dt.minute > 59 || dt.second < 0 ||
        dt.second > 59 || dt.millisecond < 0 || dt.millisecond > 999)
        return std::nullopt;
    const double time =
        static_cast<double>(((dt.hour * 60 + dt.minute) * 60 + dt.second) * 1000 + dt.millisecond) /
        static_cast<double>(kMsPerDay);
    const auto d = static_cast<double>(*day);
    // Counts below zero carry the time as a subtraction, matching fromDayCount's fabs: day -1 at
    // 06:00 becomes -1.25, and day 0 at 06:00 becomes 0.25.
    return *day >= 0 ? d + time : d - time;
}

std::optional<int> isoWeekday(double value) {
    const auto dt = fromDayCount(value);
    if (!dt) return std::nullopt;
    const std::int64_t z =
        daysFromCivil(dt->year, static_cast<unsigned>(dt->month), static_cast<unsigned>(dt->day));
    // 1970-01-01 was a Thursday (4).
    const std::int64_t w = ((z % 7) + 7 + 3) % 7;  // 0 Monday
    return static_cast<int>(w) + 1;
}

}  // namespace tiberlan::records
