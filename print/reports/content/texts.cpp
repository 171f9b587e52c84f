// Number, date, yes/no and language-line texts shared by the reports.
#include <QLocale>
#include <QRegularExpression>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "records/datetime.h"
#include "records/numfmt.h"
#include "records/text.h"
#include "reports/content/chrom_content.h"

namespace tiberlan::reports {

namespace rec = tiberlan::records;

QString TimePatternWithoutZone(const QString& pattern) {
    // Qt patterns: 't' letters outside quoted literals name the zone ("UTC", "CET").
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar ch = pattern[i];
        if (ch == u'\'') quoted = !quoted;
        if (!quoted && ch == u't') {
            // The zone and the blanks that set it apart.
            while (out.endsWith(u' ')) out.chop(1);
            while (i + 1 < pattern.size() && pattern[i + 1] == u't') ++i;
            while (i + 1 < pattern.size() && pattern[i + 1] == u' ') ++i;
            continue;
        }
        out += ch;
    }
    return out.trimmed();
}

FormatSettings FormatSettings::system() {
    FormatSettings f;
    const QLocale loc = QLocale::system();
    const QString point = loc.decimalPoint();
    f.decimalSep = point.size() == 1 && point[0].unicode() < 128 ? char(point[0].unicode()) : '.';
    f.shortDate = loc.dateFormat(QLocale::ShortFormat);
    // The lab reads its own clock: the time prints without a zone.
    f.longTime = TimePatternWithoutZone(loc.timeFormat(QLocale::LongFormat));
    return f;
}

FormatSettings FormatSettings::forLanguage(int lang) {
    FormatSettings f = system();
    // Dates and times as the report's language writes them: never the machine's month names.
    const QLocale loc = lang == 2 ? QLocale(QLocale::English, QLocale::UnitedKingdom)
                                  : QLocale(QLocale::Russian, QLocale::Russia);
    // One date pattern on a page: the one the definitions and the engine print dates with
    // ("dd.mm.yyyy"), in both languages.
    f.shortDate = QStringLiteral("dd.MM.yyyy");
    f.longTime = TimePatternWithoutZone(loc.timeFormat(QLocale::LongFormat));
    return f;
}

QString LangLine(std::string_view bilingualUtf8, int lang) {
    // Lines break at CR LF, a lone CR or a lone LF; blanks at either end belong to the line. A
    // break at the very end opens no further line. Reports ask this for every row, so the bytes
    // are split as they are and only the chosen line is converted.
    const std::string_view text = bilingualUtf8;
    if (lang < 1 || lang > 3) lang = 1;
    std::string_view first, wanted;
    int count = 0;
    auto take = [&](std::string_view line) {
        if (count == 0) first = line;
        if (count == lang - 1) wanted = line;
        ++count;
    };
    size_t start = 0;
    bool open = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            take(text.substr(start, i - start));
            open = false;
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = i + 1;
        } else {
            open = true;
        }
    }
    if (open) take(text.substr(start));
    const std::string_view chosen = count == 0 ? text : (lang - 1 < count ? wanted : first);
    return QString::fromUtf8(chosen.data(), qsizetype(chosen.size()));
}

QString YesNoText(bool flag, int lang) {
    return LangLine(flag ? "Да\r\nYes" : "Нет\r\nNo", lang);
}

QString GeneralText(double x, int precision, int expDigits, const FormatSettings& fmt) {
    return QString::fromStdString(rec::formatGeneral(x, precision, expDigits, fmt.decimalSep));
}

QString NumberText(double x, const FormatSettings& fmt) {
    return GeneralText(x, 8, 5, fmt);
}

QString ShortestText(double x, const FormatSettings& fmt) {
    return GeneralText(x, 15, 0, fmt);
}

QString PressureText(double value, double factor, const FormatSettings& fmt) {
    return QString::fromStdString(rec::formatFixed(value * factor, 0, 3, fmt.decimalSep));
}

double PressureFactor(const INFORM_PRINT& pi, int deviceType) {
    const bool psi = pi.bPressure_PSI != 0;
    return psi && (deviceType == 0 || deviceType == 10) ? 14.696157 : 1.0;
}

QDateTime DateTimeValue(double dayCount) {
    // Day 0 is the value of a date that was never set.
    if (dayCount == 0) return {};
    const auto c = rec::fromDayCount(dayCount);
    if (!c) return {};
    return QDateTime(QDate(c->year, c->month, c->day),
                     QTime(c->hour, c->minute, c->second, c->millisecond));
}

QString DateText(double dayCount, const FormatSettings& fmt) {
    const QDateTime dt = DateTimeValue(dayCount);
    return dt.isValid() ? dt.date().toString(fmt.shortDate) : QString();
}

QString TimeText(double dayCount, const FormatSettings& fmt) {
    const QDateTime dt = DateTimeValue(dayCount);
    return dt.isValid() ? dt.time().toString(fmt.longTime) : QString();
}

QString FieldText(const char* field, std::size_t n) {
    return QString::fromStdString(rec::ansiText(field, n));
}

QString LiteralShown(const QString& text) {
    QString s = text;
    s.replace(u'\t', u' ');
    if (!s.contains(u'\r') && !s.contains(u'\n')) return s;
    // A text of two or more lines keeps its breaks; a single line with a trailing break does not.
    QString trimmedEnd = s;
    while (trimmedEnd.endsWith(u'\r') || trimmedEnd.endsWith(u'\n')) trimmedEnd.chop(1);
    if (trimmedEnd.contains(u'\r') || trimmedEnd.contains(u'\n')) return s;
    s.replace(u'\r', u' ').replace(u'\n', u' ');
    return s;
}

namespace {

// Exponent notation with `digits` significant digits and at least two exponent digits.
QString exponentText(double x, int digits, char sep) {
    // to_chars, unlike printf, ignores the C library's numeric locale (Qt sets it from the
    // environment), so the program's separator is the only one that appears.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific,
                                 std::max(digits - 1, 0));
    QString s = QString::fromLatin1(buf, r.ec == std::errc() ? int(r.ptr - buf) : 0).toUpper();
    if (sep != '.') s.replace(u'.', QChar::fromLatin1(sep));
    return s;
}

// Fixed notation with `decimals` decimals and at most 12 significant digits; more than 12
// integer digits fall back to the general form.
QString fixedText12(double x, int decimals, char sep) {
    const double ax = std::fabs(x);
    int intDigits = ax < 1 ? 0 : int(std::floor(std::log10(ax))) + 1;
    if (intDigits > 12) return QString::fromStdString(rec::formatGeneral(x, 12, 2, sep));
    const int kept = std::min(decimals, 12 - intDigits);
    QString s = QString::fromStdString(rec::formatFixed(x, kept, kept, sep));
    if (kept < decimals) {
        if (kept == 0) s += QChar::fromLatin1(sep);
        s += QString(decimals - kept, u'0');
    }
    return s;
}

}  // namespace

QString ScientificText(double x, int precision, const FormatSettings& fmt) {
    return exponentText(x, precision, fmt.decimalSep);
}

QString FixedText12(double x, int decimals, const FormatSettings& fmt) {
    return fixedText12(x, decimals, fmt.decimalSep);
}

QStringList TextLines(const QString& text) {
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    if (text.isEmpty()) return {};
    QStringList lines = text.split(breaks);
    if (lines.last().isEmpty()) lines.removeLast();
    return lines;
}

QString TableCellNumber(double x, int formatIndex, const FormatSettings& fmt, bool statistics) {
    if (statistics && formatIndex > 10) formatIndex = 10;
    if (formatIndex < 0 || formatIndex > 10) return {};
    if (!std::isfinite(x)) return statistics ? QString() : QStringLiteral("0");
    if (formatIndex <= 5) return fixedText12(x, formatIndex + 1, fmt.decimalSep);
    if (x == 0)
        return QStringLiteral("0") + QChar::fromLatin1(fmt.decimalSep) + QStringLiteral("00");
    return exponentText(x, formatIndex - 3, fmt.decimalSep);
}

}  // namespace tiberlan::reports
