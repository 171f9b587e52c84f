/*
 * Converts engine Values between text, numbers, booleans and date-times, and renders numbers and
 * date-times as display text. Most conversions switch on the held kind. Text becomes a number
 * through fromLiteral, which tries a strict whole-string number check with '.' first and then the
 * given separator. Date-times map to and from day counts through the records day-count routines.
 * The number formatters leave rounding to the records routines and swap in the decimal separator
 * afterwards, while the date-time formatter walks its pattern in runs of one repeated letter.
 */
#include "engine/Value.h"

#include <records/datetime.h>
#include <records/numfmt.h>

#include <QLocale>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tiberlan::engine {

QString Value::toText(QChar sep) const {
    switch (type()) {
        case Type::Empty:
            return QString();
        case Type::Text:
            return std::get<QString>(v_);
        case Type::Integer:
            return QString::number(std::get<int64_t>(v_));
        case Type::Real:
            return formatGeneral(std::get<double>(v_), 15, 0, sep);
        case Type::DateTime: {
            const QDateTime& dt = std::get<QDateTime>(v_);
            // A time of day alone sits on day zero of the date-time scale.
            if (dt.date() == QDate(1899, 12, 30))
                return formatDateTimePattern(dt, QStringLiteral("hh:nn:ss"));
            if (dt.time() == QTime(0, 0))
                return formatDateTimePattern(dt, QStringLiteral("dd.mm.yyyy"));
            return formatDateTimePattern(dt, QStringLiteral("dd.mm.yyyy hh:nn:ss"));
        }
        case Type::Boolean:
            return std::get<bool>(v_) ? QStringLiteral("True") : QStringLiteral("False");
    }
    return QString();
}

double Value::toReal() const {
    switch (type()) {
        case Type::Integer:
            return static_cast<double>(std::get<int64_t>(v_));
        case Type::Real:
            return std::get<double>(v_);
        case Type::Boolean:
            return std::get<bool>(v_) ? 1.0 : 0.0;
        case Type::Text: {
            // The text is read with ',' allowed as the decimal point, so " 2,5 " gives 2.5. Text
            // that stays Text, including a quoted literal such as 'x', counts as 0.
            Value n = fromLiteral(std::get<QString>(v_).trimmed(), QLatin1Char(','));
            return n.type() == Type::Text ? 0.0 : n.toReal();
        }
        case Type::DateTime: {
            // Day count as the records store date-times (days since 30.12.1899).
            const QDateTime& dt = std::get<QDateTime>(v_);
            const QDate d = dt.date();
            const QTime t = dt.time();
            auto n = records::toDayCount(records::CivilDateTime{
                d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec()});
            // A date the records routine cannot convert gives 0.0, the same as day zero.
            return n ? *n : 0.0;
        }
        case Type::Empty:
            return 0.0;
    }
    return 0.0;
}

// Other kinds are truncated toward zero through toReal, so 2.9 gives 2 and -2.9 gives -2. NaN,
// infinities and magnitudes above 9.2e18, just under the int64 limit, give 0 rather than an
// out-of-range cast.
int64_t Value::toInteger() const {
    if (type() == Type::Integer) return std::get<int64_t>(v_);
    double d = toReal();
    if (!std::isfinite(d) || std::fabs(d) > 9.2e18) return 0;
    return static_cast<int64_t>(std::trunc(d));
}

bool Value::toBool() const {
    switch (type()) {
        case Type::Boolean:
            return std::get<bool>(v_);
        case Type::Text: {
            const QString& s = std::get<QString>(v_);
            // Only the word "true", in any case, is true. The text "1" is false.
            return s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        }
        case Type::Empty:
            return false;
        default:
            // Integer, Real and DateTime are true when their number is non-zero, so any date other
            // than day zero is true.
            return toReal() != 0.0;
    }
}

QDateTime Value::toDateTime() const {
    if (type() == Type::DateTime) return std::get<QDateTime>(v_);
    // A non-date value that isNumber rejects, or a day count the records routine cannot convert,
    // gives an invalid QDateTime.
    if (!isNumber()) return QDateTime();
    auto c = records::fromDayCount(toReal());
    if (!c) return QDateTime();
    return QDateTime(QDate(c->year, c->month, c->day),
                     QTime(c->hour, c->minute, c->second, c->millisecond));
}

namespace {
// Whole-text number in the C locale or with `sep` as decimal separator.
bool parseNumber(const QString& s, QChar sep, Value* out) {
    // The text must match the number grammar from start to end. Without a point or exponent it
    // becomes an Integer, e.g. "12" gives 12. Otherwise it becomes a Real, e.g. "1.5e3" gives
    // 1500.
    if (s.isEmpty() || s.size() > 64) return false;
    QString t = s;
    if (sep != QLatin1Char('.')) {
        // With a separator other than '.', a text holding both '.' and the separator is refused,
        // so "1.000,5" stays text. The separator is then rewritten to '.' for strtod.
        if (t.contains(QLatin1Char('.')) && t.contains(sep)) return false;
        t.replace(sep, QLatin1Char('.'));
    }
    // Only digits, one point, an exponent and leading signs.
    int i = 0;
    const int n = static_cast<int>(t.size());
    // At most one sign may come before the digits, so "--1" fails.
    if (i < n && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) ++i;
    int digits = 0, points = 0;
    bool exponent = false;
    for (; i < n; ++i) {
        QChar c = t[i];
        // ASCII digits only, since strtoll and strtod read no other digits.
        if (c.isDigit() && c.unicode() < 128) {
            ++digits;
        } else if (c == QLatin1Char('.') && !exponent) {
            if (++points > 1) return false;
        } else if ((c == QLatin1Char('e') || c == QLatin1Char('E')) && digits > 0 && !exponent) {
            exponent = true;
            if (i + 1 < n && (t[i + 1] == QLatin1Char('-') || t[i + 1] == QLatin1Char('+'))) ++i;
            // The exponent must be followed by a digit, so "1e" and "1e+" are refused.
            if (i + 1 >= n) return false;
        } else {
            return false;
        }
    }
    // A lone "+" or "." has no digits.
    if (digits == 0) return false;
    QByteArray b = t.toLatin1();
    if (points == 0 && !exponent) {
        char* end = nullptr;
        errno = 0;
        long long v = std::strtoll(b.constData(), &end, 10);
        // An integer too large for long long sets errno and falls through to strtod, so
        // "99999999999999999999" becomes the Real 1e20.
        if (errno == 0 && end && *end == 0) {
            *out = Value(static_cast<int64_t>(v));
            return true;
        }
    }
    char* end = nullptr;
    double d = std::strtod(b.constData(), &end);
    // An overflowing exponent such as "1e400" gives infinity and is refused, so such text stays
    // Text.
    if (!end || *end != 0 || !std::isfinite(d)) return false;
    *out = Value(d);
    return true;
}
}  // namespace

// A literal wrapped in apostrophes is Text with doubled apostrophes undoubled, e.g. 'it''s' gives
// it's. Otherwise the literal is read as a number, with surrounding blanks ignored, or else kept
// as Text untrimmed.
Value Value::fromLiteral(const QString& lit, QChar sep) {
    const int n = static_cast<int>(lit.size());
    // n >= 2 keeps a lone apostrophe out of this branch, while '' gives empty Text.
    if (n >= 2 && lit.front() == QLatin1Char('\'') && lit.back() == QLatin1Char('\'')) {
        // A quoted literal: undouble apostrophes; a lone apostrophe inside means it was not one.
        QString out;
        out.reserve(n);
        bool ok = true;
        for (int i = 1; i < n - 1; ++i) {
            if (lit[i] == QLatin1Char('\'')) {
                if (i + 1 < n - 1 && lit[i + 1] == QLatin1Char('\'')) {
                    out += QLatin1Char('\'');
                    ++i;
                } else {
                    ok = false;
                    break;
                }
            } else {
                out += lit[i];
            }
        }
        // With a lone inner apostrophe, as in 'a'b', the literal goes on to the number checks and
        // then stays Text with its quotes.
        if (ok) return Value(out);
    }
    Value num;
    if (parseNumber(lit.trimmed(), QLatin1Char('.'), &num)) return num;
    if (sep != QLatin1Char('.') && parseNumber(lit.trimmed(), sep, &num)) return num;
    return Value(lit);
}

QString formatGeneral(double value, int precision, int expDigits, QChar sep) {
    // One implementation of the general format for the whole program; the separator is swapped
    // in afterwards so any character (not only Latin-1) can serve.
    QString out = QString::fromStdString(records::formatGeneral(value, precision, expDigits, '.'));
    out.replace(QLatin1Char('.'), sep);
    return out;
}

QString formatNumberPattern(double value, const QString& patternIn, QChar sep) {
    if (!std::isfinite(value)) return formatGeneral(value, 15, 0, sep);
    // Sections "pos;neg;zero" are accepted; only the first is used for every sign.
    QString pattern = patternIn.section(QLatin1Char(';'), 0, 0);
    // The first 'E' or 'e' selects scientific form. E.g. 12345 with "0.00E+00" gives 2 decimals, a
    // forced sign and 2 exponent digits, so snprintf's "1.23e+04" becomes "1.23E+04".
    int ePos = static_cast<int>(pattern.indexOf(QLatin1Char('E'), 0, Qt::CaseInsensitive));
    if (ePos >= 0) {
        // Scientific: mantissa decimals from the pattern, exponent digits from the zeros after E.
        QString mant = pattern.left(ePos);
        int point = static_cast<int>(mant.indexOf(QLatin1Char('.')));
        int decimals = point < 0 ? 0 : static_cast<int>(mant.size()) - point - 1;
        QString ex = pattern.mid(ePos + 1);
        bool forceSign = ex.startsWith(QLatin1Char('+'));
        int expDigits = static_cast<int>(ex.count(QLatin1Char('0')));
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*e", decimals, value);
        QString s = QString::fromLatin1(buf);
        int e = static_cast<int>(s.indexOf(QLatin1Char('e')));
        int exp10 = s.mid(e + 1).toInt();
        QString digits = QString::number(std::abs(exp10));
        while (digits.size() < expDigits) digits.prepend(QLatin1Char('0'));
        QString sign =
            exp10 < 0 ? QStringLiteral("-") : (forceSign ? QStringLiteral("+") : QString());
        QString m = s.left(e);
        m.replace(QLatin1Char('.'), sep);
        return m + pattern.at(ePos) + sign + digits;
    }
    // E.g. -1234.567 with "#,##0.00 kg" and sep '.': the fraction allows 2 to 2 decimals, the
    // prefix is empty and the suffix is " kg". The fixed form "1234.57" is grouped to "1,234" and
    // signed, giving "-1,234.57 kg".
    int point = static_cast<int>(pattern.indexOf(QLatin1Char('.')));
    QString intPart = point < 0 ? pattern : pattern.left(point);
    QString fracPart = point < 0 ? QString() : pattern.mid(point + 1);
    int minDec = 0, maxDec = 0;
    for (QChar c : fracPart) {
        if (c == QLatin1Char('0')) {
            ++minDec;
            ++maxDec;
        } else if (c == QLatin1Char('#')) {
            ++maxDec;
        }
    }
    int minInt = static_cast<int>(intPart.count(QLatin1Char('0')));
    bool thousands = intPart.contains(QLatin1Char(','));
    QString prefix, suffix;
    // Literal text before the first and after the last placeholder is kept.
    // Plain scans: this runs for every formatted cell, and a regular expression here cost
    // most of a large report's preparing time.
    int first = -1;
    for (int i = 0; i < intPart.size() && first < 0; ++i)
        if (intPart[i] == QLatin1Char('0') || intPart[i] == QLatin1Char('#') ||
            intPart[i] == QLatin1Char(','))
            first = i;
    if (first > 0) prefix = intPart.left(first);
    int lastFrac = -1;
    for (int i = static_cast<int>(fracPart.size()) - 1; i >= 0 && lastFrac < 0; --i)
        if (fracPart[i] == QLatin1Char('0') || fracPart[i] == QLatin1Char('#')) lastFrac = i;
    if (point >= 0 && lastFrac + 1 < fracPart.size()) suffix = fracPart.mid(lastFrac + 1);
    // Rounding (halves away from zero) and trailing zeros are the shared fixed-decimal routine's.
    const QString s =
        QString::fromStdString(records::formatFixed(std::fabs(value), minDec, maxDec, '.'));
    QString ip = s.section(QLatin1Char('.'), 0, 0);
    QString fp = s.section(QLatin1Char('.'), 1, 1);
    while (ip.size() > 1 && ip.startsWith(QLatin1Char('0'))) ip.remove(0, 1);
    // With no '0' before the point a zero integer part is dropped, so 0.5 with "#.##" gives ".5".
    // A value with no fraction digits keeps its "0".
    if (minInt == 0 && ip == QLatin1String("0") && !fp.isEmpty()) ip.clear();
    while (ip.size() < minInt) ip.prepend(QLatin1Char('0'));
    if (thousands) {
        // With ',' as the decimal separator, groups use a non-breaking space so they cannot be
        // read as the decimal point.
        QChar ts = sep == QLatin1Char(',') ? QChar(0x00A0) : QLatin1Char(',');
        for (int i = static_cast<int>(ip.size()) - 3; i > 0; i -= 3) ip.insert(i, ts);
    }
    bool negative = value < 0;
    QString out = ip;
    if (!fp.isEmpty()) out += sep + fp;
    bool allZero = true;
    for (QChar c : out)
        if (c.isDigit() && c != QLatin1Char('0')) allZero = false;
    // A negative value that rounds to all zeros prints unsigned, so -0.001 with "0.00" gives
    // "0.00".
    if (negative && !allZero) out.prepend(QLatin1Char('-'));
    return prefix + out + suffix;
}

// The pattern is read in runs of one letter, ignoring case: d, m, y, h, n, s and z give date and
// time fields. An m run of one or two right after an h run, or after only separators, gives
// minutes; otherwise it gives the month. Quoted text is copied as is, and an unclosed quote copies
// the rest of the pattern. Other characters are copied unchanged.
QString formatDateTimePattern(const QDateTime& dt, const QString& p) {
    if (!dt.isValid()) return QString();
    // Index 0 is unused because dayOfWeek runs from 1 (Monday) to 7 and months from 1 to 12.
    static const char* const shortDays[] = {"", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char* const longDays[] = {"",         "Monday", "Tuesday",  "Wednesday",
                                           "Thursday", "Friday", "Saturday", "Sunday"};
    static const char* const shortMonths[] = {"",    "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    static const char* const longMonths[] = {
        "",     "January", "February",  "March",   "April",    "May",     "June",
        "July", "August",  "September", "October", "November", "December"};
    QString out;
    const QDate d = dt.date();
    const QTime t = dt.time();
    bool lastWasHour = false;
    const int n = static_cast<int>(p.size());
    auto pad = [](int v, int w) { return QString::number(v).rightJustified(w, QLatin1Char('0')); };
    for (int i = 0; i < n;) {
        QChar c = p[i].toLower();
        int run = 1;
        while (i + run < n && p[i + run].toLower() == c) ++run;
        if (p[i] == QLatin1Char('"') || p[i] == QLatin1Char('\'')) {
            QChar q = p[i];
            int j = i + 1;
            while (j < n && p[j] != q) out += p[j++];
            i = j + 1;
            continue;
        }
        if (c == QLatin1Char('d')) {
            if (run == 1)
                out += QString::number(d.day());
            else if (run == 2)
                out += pad(d.day(), 2);
            else if (run == 3)
                out += QLatin1String(shortDays[d.dayOfWeek()]);
            else
                out += QLatin1String(longDays[d.dayOfWeek()]);
            lastWasHour = false;
        } else if (c == QLatin1Char('m')) {
            if (lastWasHour && run <= 2) {
                out += run == 1 ? QString::number(t.minute()) : pad(t.minute(), 2);
            } else if (run == 1) {
                out += QString::number(d.month());
            } else if (run == 2) {
                out += pad(d.month(), 2);
            } else if (run == 3) {
                out += QLatin1String(shortMonths[d.month()]);
            } else {
                out += QLatin1String(longMonths[d.month()]);
            }
            lastWasHour = false;
        } else if (c == QLatin1Char('y')) {
            // One or two y give the year modulo 100 padded to two digits, e.g. 2005 gives "05".
            // Three or more give four digits.
            out += run <= 2 ? pad(d.year() % 100, 2) : pad(d.year(), 4);
            lastWasHour = false;
        } else if (c == QLatin1Char('h')) {
            out += run == 1 ? QString::number(t.hour()) : pad(t.hour(), 2);
            lastWasHour = true;
        } else if (c == QLatin1Char('n')) {
            out += run == 1 ? QString::number(t.minute()) : pad(t.minute(), 2);
            lastWasHour = false;
        } else if (c == QLatin1Char('s')) {
            out += run == 1 ? QString::number(t.second()) : pad(t.second(), 2);
            lastWasHour = false;
        } else if (c == QLatin1Char('z')) {
            // One or two z give the milliseconds unpadded, and three or more pad them to three
            // digits.
            out += run >= 3 ? pad(t.msec(), 3) : QString::number(t.msec());
            lastWasHour = false;
        } else {
            out += p.mid(i, run);
            i += run;
            continue;  // separators keep the hour context ("hh:mm")
        }
        i += run;
    }
    return out;
}

}  // namespace tiberlan::engine
