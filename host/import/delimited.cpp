// Delimited text chromatograms, read line by line.
#include "delimited.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace host::outside {
namespace {

// The most non-blank lines without a leading number that may come before the first data line; one
// more fails the read.
constexpr int kMaxHeaderLines = 100;
// A point's line is a few dozen characters; much longer lines are not a table of points.
constexpr std::streamsize kMaxLine = 4096;
// Ten million points of a few dozen characters each stay well below this.
constexpr std::uintmax_t kMaxTextBytes = 2ull << 30;

// Strips spaces, tabs and both kinds of quotes from both ends, so quoted fields read as bare
// numbers or names.
std::string trim(std::string_view s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '"' || s[a] == '\'')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '"' || s[b - 1] == '\''))
        --b;
    return std::string(s.substr(a, b - a));
}

std::string lower(std::string s) {
    for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

// The separator of a line: tab, then semicolon, then comma, else runs of spaces (' ').
char separatorOf(const std::string& line) {
    // The first match in this order wins, so a line with both tabs and commas splits on tabs and
    // leaves the commas free to be decimal commas.
    if (line.find('\t') != std::string::npos) return '\t';
    if (line.find(';') != std::string::npos) return ';';
    if (line.find(',') != std::string::npos) return ',';
    return ' ';
}

std::vector<std::string> split(const std::string& line, char sep) {
    std::vector<std::string> out;
    // Space mode splits on runs of spaces and tabs, so leading, trailing and repeated blanks make
    // no empty fields.
    if (sep == ' ') {
        size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
            const size_t a = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
            if (i > a) out.push_back(line.substr(a, i - a));
        }
        return out;
    }
    size_t a = 0;
    for (;;) {
        const size_t b = line.find(sep, a);
        // Other separators keep the empty fields between them, each trimmed: "1,,2" gives three
        // fields, and the empty middle one later fails as not a number.
        out.push_back(trim(std::string_view(line).substr(a, b == std::string::npos ? b : b - a)));
        if (b == std::string::npos) break;
        a = b + 1;
    }
    // A separator at the end of each line (some spreadsheets write one) adds no column.
    while (!out.empty() && out.back().empty()) out.pop_back();
    return out;
}

struct Number {
    double value = 0;
    int decimals = 0;
};

// A number in C notation, with a decimal comma when `comma`; nullopt when the field is not
// one number.
std::optional<Number> number(std::string field, bool comma) {
    // A decimal comma becomes a point before parsing, so "12,5" reads as 12.5.
    if (comma) std::replace(field.begin(), field.end(), ',', '.');
    if (field.empty()) return std::nullopt;
    const char* b = field.data();
    const char* e = b + field.size();
    // from_chars rejects a leading plus sign, so it is skipped here; the whole field must parse,
    // so "12 mV" fails.
    if (*b == '+') ++b;
    Number n;
    const auto r = std::from_chars(b, e, n.value);
    if (r.ec != std::errc() || r.ptr != e) return std::nullopt;
    // decimals counts the digits after the point: "0.125" gives 3 and "1.5e-3" gives 1. It sets
    // the time resolution in readDelimited.
    if (const size_t dot = field.find('.'); dot != std::string::npos) {
        size_t end = dot + 1;
        while (end < field.size() && std::isdigit(static_cast<unsigned char>(field[end]))) ++end;
        n.decimals = static_cast<int>(end - dot - 1);
    }
    return n;
}

// Seconds per unit of the time column named in a header field; nullopt when it does not say.
std::optional<double> timeUnitOf(const std::string& field) {
    const std::string f = lower(field);
    // "min" is tested first, so "Time (min)" gives 60. Seconds need "sec", a bare "s", "(s)",
    // "[s]", ", s", or a name ending in "/s" or " s".
    if (f.find("min") != std::string::npos) return 60.0;
    if (f.find("sec") != std::string::npos || f == "s" || f.find("(s)") != std::string::npos ||
        f.find("[s]") != std::string::npos || f.find(", s") != std::string::npos ||
        (f.size() > 2 && f.compare(f.size() - 2, 2, "/s") == 0) ||
        (f.size() > 2 && f.compare(f.size() - 2, 2, " s") == 0))
        return 1.0;
    return std::nullopt;
}

// The unit in brackets or parentheses of a header field ("Signal (mV)", "FID [pA]").
std::string bracketUnit(const std::string& field) {
    // Parentheses are tried before brackets, each from the last opening one; an empty pair such as
    // "()" is passed over.
    for (const auto& [open, close] : {std::pair{'(', ')'}, std::pair{'[', ']'}}) {
        const size_t a = field.rfind(open);
        const size_t b = field.find(close, a == std::string::npos ? 0 : a);
        if (a != std::string::npos && b != std::string::npos && b > a + 1)
            return trim(std::string_view(field).substr(a + 1, b - a - 1));
    }
    return {};
}

std::string sizeText(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    char buf[48];
    // Reports 0.0 MB when the size cannot be read.
    std::snprintf(buf, sizeof buf, "%.1f MB", ec ? 0.0 : static_cast<double>(size) / 1e6);
    return buf;
}

// Limits a field quoted in a message to 40 characters plus "...".
std::string shortened(const std::string& s) {
    return s.size() > 40 ? s.substr(0, 40) + "..." : s;
}

}  // namespace

// Reads lines until the first data line, which sets the separator, the decimal mark and the column
// count for every later line. Each data line then adds a signal value and, with two columns, a
// time. Times are scaled to seconds and must lie on an even grid unless resampling is requested.
bool readDelimited(const std::string& path, const TextOptions& opt, Run& run, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open it";
        return false;
    }
    std::error_code ec;
    // The size check runs before any reading; when the size is unknown, the check is skipped.
    if (const auto size = std::filesystem::file_size(path, ec); !ec && size > kMaxTextBytes) {
        error = "the file is " + sizeText(path) + "; a table of at most " +
                std::to_string(kMaxPoints) + " points is far smaller";
        return false;
    }
    run = Run{};
    std::vector<double> times, values;
    std::string line, header;
    std::int64_t lineNo = 0;
    int headerLines = 0, decimals = 0;
    char sep = 0;
    bool comma = false;
    size_t columns = 0;
    std::vector<char> buf(static_cast<size_t>(kMaxLine));
    for (bool last = false; !last;) {
        // getline reads into a bounded buffer. A line that fills the buffer sets failbit without
        // eof and is reported as too long; failbit with eof and nothing read is the normal end
        // after a final newline.
        in.getline(buf.data(), kMaxLine);
        if (in.bad()) break;
        if (in.fail()) {
            if (in.eof() && in.gcount() == 0) break;
            error = "line " + std::to_string(lineNo + 1) + " is longer than " +
                    std::to_string(kMaxLine - 1) + " characters: not a table of points";
            return false;
        }
        // A last line without a newline sets eof and is still read; last lets it be processed and
        // ends the loop after it.
        last = in.eof();
        line.assign(buf.data());
        ++lineNo;
        // A UTF-8 byte order mark is removed from the first line only.
        if (lineNo == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (trim(line).empty()) continue;
        if (sep == 0) {
            // Lines before the first number are the header; its last line names the columns.
            char s = separatorOf(line);
            // A decimal comma is allowed exactly when the comma is not the separator: "0,5;12,3"
            // splits on the semicolon and reads 0.5 and 12.3.
            bool c = s != ',';
            if (opt.rateHz && s == ',') {
                // One column at a given rate: a comma can only be a decimal comma.
                s = ' ';
                c = true;
            }
            const std::vector<std::string> fields = split(line, s);
            // A line is a header line when its first field is not a number; the last such line is
            // kept as the column names.
            if (fields.empty() || !number(fields[0], c)) {
                if (++headerLines > kMaxHeaderLines) {
                    error = "no numbers in its first " + std::to_string(kMaxHeaderLines) +
                            " lines: not a chromatogram table";
                    return false;
                }
                header = line;
                continue;
            }
            // The first data line sets sep, comma and columns for the rest, then falls through to
            // be parsed as data itself.
            sep = s;
            comma = c;
            columns = fields.size();
            if (opt.rateHz && columns != 1) {
                error = "line " + std::to_string(lineNo) + " has " + std::to_string(columns) +
                        " columns; with --rate the file holds one signal column";
                return false;
            }
            if (!opt.rateHz && columns == 1) {
                error = "it holds one column: give --rate HZ (points per second) for a signal "
                        "without times";
                return false;
            }
            if (!opt.rateHz && columns != 2) {
                error = "line " + std::to_string(lineNo) + " has " + std::to_string(columns) +
                        " columns; expected two (time and signal), or one with --rate";
                return false;
            }
        }
        const std::vector<std::string> fields = split(line, sep);
        if (fields.size() != columns) {
            error = "mismatched lengths: line " + std::to_string(lineNo) + " has " +
                    std::to_string(fields.size()) + " fields where the first data line has " +
                    std::to_string(columns);
            return false;
        }
        std::optional<Number> t, v;
        for (size_t i = 0; i < columns; ++i) {
            const auto x = number(fields[i], comma);
            if (!x) {
                error = "line " + std::to_string(lineNo) + ": '" + shortened(fields[i]) +
                        "' is not a number";
                return false;
            }
            if (!std::isfinite(x->value)) {
                error = "line " + std::to_string(lineNo) + ": '" + shortened(fields[i]) +
                        "' is " + (std::isnan(x->value) ? "not a number (NaN)" : "infinite");
                return false;
            }
            (i + 1 == columns ? v : t) = x;
        }
        // Checked before the push, so at most kMaxPoints values are kept.
        if (static_cast<std::int64_t>(values.size()) >= kMaxPoints) {
            error = "it holds more than " + std::to_string(kMaxPoints) + " points (the file is " +
                    sizeText(path) + "); a chromatogram holds at most " +
                    std::to_string(kMaxPoints);
            return false;
        }
        values.push_back(v->value);
        if (t) {
            times.push_back(t->value);
            decimals = std::max(decimals, t->decimals);
        }
    }
    if (in.bad()) {
        error = "cannot read it";
        return false;
    }
    if (values.size() < static_cast<size_t>(kMinPoints)) {
        error = values.empty() ? "it holds no numbers"
                               : "it holds " + std::to_string(values.size()) + " point" +
                                     (values.size() == 1 ? "" : "s") +
                                     "; a chromatogram needs at least " +
                                     std::to_string(kMinPoints);
        return false;
    }

    // The column names are split with the data separator; the unit comes from the brackets of the
    // last name.
    const std::vector<std::string> names = header.empty() ? std::vector<std::string>{}
                                                          : split(header, sep ? sep : ',');
    if (!names.empty()) run.unit = bracketUnit(names.back());

    if (opt.rateHz) {
        run.signal = std::move(values);
        // A rate of 10 Hz gives an interval of 0.1 s.
        run.intervalSec = 1 / *opt.rateHz;
        run.intervalTolerance = 1e-9;
        if (opt.resampleHz) return resample(run, *opt.resampleHz, error);
        return true;
    }

    // The --time-unit option overrides whatever the first column name says.
    std::optional<double> toSec = opt.timeToSec;
    if (!toSec && !names.empty()) toSec = timeUnitOf(names.front());
    if (!toSec) {
        error = "the header does not say whether times are in minutes or seconds: give "
                "--time-unit min or --time-unit s";
        return false;
    }
    for (double& t : times) t *= *toSec;
    if (opt.resampleHz) return resampleTimes(times, values, *opt.resampleHz, run, error);

    const size_t n = values.size();
    const double span = times.back() - times.front();
    // The step is span / (n − 1): times from 0.0 to 0.9 min over 10 points span 0 to 54 s, which
    // gives a step of 6 s.
    const double step = span / static_cast<double>(n - 1);
    if (!(step > 0)) {
        error = "the times do not increase: the sampling interval is zero or negative";
        return false;
    }
    // Times are printed with a few decimals: they lie on the even grid within that resolution.
    const double resolution = std::pow(10.0, -decimals) * *toSec;
    // The tolerance is the printed resolution plus 1% of a step: minutes printed with three
    // decimals give 0.001 × 60 = 0.06 s, plus 0.06 s for a 6 s step.
    for (size_t j = 0; j < n; ++j) {
        if (std::fabs(times[j] - (times.front() + static_cast<double>(j) * step)) >
            resolution + 0.01 * step) {
            char buf[160];
            std::snprintf(buf, sizeof buf,
                          "the times are not evenly spaced (point %zu at %g s, %g s expected): "
                          "give --resample HZ to put the signal on an even grid",
                          j + 1, times[j], times.front() + static_cast<double>(j) * step);
            error = buf;
            return false;
        }
    }
    run.signal = std::move(values);
    run.intervalSec = step;
    // The rate from the first and last times is off by at most one printed step over the span.
    run.intervalTolerance = std::max(1e-9, 1.5 * resolution / span);
    // The delay is the first time, in minutes.
    run.delayMin = times.front() / 60;
    return true;
}

}  // namespace host::outside
