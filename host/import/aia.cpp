// AIA/ANDI chromatography files through libnetcdf.
#include "aia.h"

#include <netcdf.h>
#include <netcdf_mem.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <span>

#include "records/datetime.h"
#include "stream.h"

namespace host::outside {
namespace {

// Values at or beyond netCDF's default fill mark points that were never written.
constexpr double kFillLimit = 9.9e36;

// Owns an open netCDF id and closes it when the scope ends, so each early return in readAia
// releases the file; -1 marks that there is nothing to close.
struct NcFile {
    int id = -1;
    ~NcFile() {
        if (id >= 0) nc_close(id);
    }
};

// Strips trailing NULs, spaces, tabs and line ends, since netCDF text is often NUL-padded to its
// full length, and then leading spaces and tabs; an all-padding text becomes empty.
std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\0' || s.back() == ' ' || s.back() == '\r' ||
                          s.back() == '\n' || s.back() == '\t'))
        s.pop_back();
    size_t a = 0;
    while (a < s.size() && (s[a] == ' ' || s[a] == '\t')) ++a;
    return s.substr(a);
}

// AIA texts are meant to be ASCII; anything else is taken as UTF-8 when it is valid UTF-8 and
// as Latin-1 otherwise, so every text reaches the chromatogram as UTF-8.
bool validUtf8(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The lead byte gives the count of continuation bytes: 0xxxxxxx none, 110xxxxx one,
        // 1110xxxx two, 11110xxx three; any other lead byte, including a stray 10xxxxxx, gets the
        // marker 9 and fails.
        const size_t more = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : 9;
        // A multi-byte sequence must end inside the string: C3 A9 as the last two bytes passes,
        // while a lone C3 at the end fails; a single-byte character never fails this test.
        if (more == 9 || i + more >= s.size() + (more == 0 ? 1 : 0)) return false;
        for (size_t k = 1; k <= more; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
        i += more + 1;
    }
    return true;
}

// Valid UTF-8, plain ASCII included, is returned unchanged; otherwise every byte is taken as a
// Latin-1 code point, and bytes 0x80 to 0xFF become two bytes each, so 0xE9 gives 0xC3 0xA9.
std::string asUtf8(const std::string& s) {
    const bool valid = validUtf8(s);
    if (valid) return s;
    std::string out;
    for (char ch : s) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80) {
            out += ch;
        } else {
            out += static_cast<char>(0xC0 | (b >> 6));
            out += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return out;
}

// Reads a text attribute of a variable or of NC_GLOBAL. A missing attribute, a failed read, a
// length above a million, or a type other than char or string all give an empty text, so callers
// cannot tell an absent text from an empty one.
std::string textAttribute(int id, int var, const char* name) {
    nc_type type;
    size_t len = 0;
    if (nc_inq_att(id, var, name, &type, &len) != NC_NOERR || len > 1'000'000) return {};
    if (type == NC_CHAR) {
        std::string s(len, '\0');
        if (len && nc_get_att_text(id, var, name, s.data()) != NC_NOERR) return {};
        return asUtf8(trimmed(s));
    }
    // For an NC_STRING attribute, only the first string is kept; libnetcdf allocates the strings,
    // and nc_free_string releases them after the copy.
    if (type == NC_STRING && len >= 1) {
        std::vector<char*> v(len, nullptr);
        if (nc_get_att_string(id, var, name, v.data()) != NC_NOERR) return {};
        std::string s = v[0] ? v[0] : "";
        nc_free_string(len, v.data());
        return asUtf8(trimmed(s));
    }
    return {};
}

// Length of a one-dimensional variable; nullopt when it is not one.
std::optional<size_t> length1(int id, int var) {
    int ndims = 0;
    if (nc_inq_varndims(id, var, &ndims) != NC_NOERR || ndims != 1) return std::nullopt;
    int dim = 0;
    size_t len = 0;
    if (nc_inq_vardimid(id, var, &dim) != NC_NOERR || nc_inq_dimlen(id, dim, &len) != NC_NOERR)
        return std::nullopt;
    return len;
}

// Reads the element at index zero of every dimension of the named variable, so a true scalar
// yields its value and an array yields its first value; absence or a failed read yields nullopt.
std::optional<double> scalar(int id, const char* name) {
    int var;
    if (nc_inq_varid(id, name, &var) != NC_NOERR) return std::nullopt;
    int ndims = 0;
    if (nc_inq_varndims(id, var, &ndims) != NC_NOERR) return std::nullopt;
    size_t at[NC_MAX_VAR_DIMS] = {};
    double v = 0;
    if (nc_get_var1_double(id, var, at, &v) != NC_NOERR) return std::nullopt;
    return v;
}

// Seconds per unit of a retention unit; nullopt when it is neither seconds nor minutes.
std::optional<double> secondsPer(std::string unit) {
    // Matching ignores case. An empty unit counts as seconds, so a file without retention_unit is
    // read in seconds.
    for (char& ch : unit) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (unit.empty() || unit == "s" || unit == "sec" || unit == "secs" || unit == "second" ||
        unit == "seconds")
        return 1.0;
    if (unit == "m" || unit == "min" || unit == "mins" || unit == "minute" || unit == "minutes")
        return 60.0;
    return std::nullopt;
}

// "YYYYMMDDhhmmss" with an optional zone, as the template writes date-times: the wall time as
// written.
std::optional<double> dayCountOf(const std::string& stamp) {
    // The first 14 characters must be digits. Whatever follows, such as a zone offset, is ignored,
    // and the ranges of the fields are left to toDayCount.
    if (stamp.size() < 14) return std::nullopt;
    for (size_t i = 0; i < 14; ++i)
        if (stamp[i] < '0' || stamp[i] > '9') return std::nullopt;
    auto num = [&](size_t at, size_t n) { return std::atoi(stamp.substr(at, n).c_str()); };
    tiberlan::records::CivilDateTime t;
    t.year = num(0, 4);
    t.month = num(4, 2);
    t.day = num(6, 2);
    t.hour = num(8, 2);
    t.minute = num(10, 2);
    t.second = num(12, 2);
    return tiberlan::records::toDayCount(t);
}

// Formats a day count back into the 14-digit stamp with no zone; a count that fromDayCount cannot
// convert gives an empty text.
std::string stampOf(double dayCount) {
    const auto t = tiberlan::records::fromDayCount(dayCount);
    if (!t) return {};
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d", t->year, t->month, t->day,
                  t->hour % 100, t->minute % 100, t->second % 100);
    return buf;
}

// The file size in decimal megabytes with one decimal, used in error messages; "?" when the size
// cannot be read.
std::string megabytes(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return "?";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f MB", static_cast<double>(size) / 1e6);
    return buf;
}

// A per-peak variable: nothing when absent, an error when its length differs from the peaks'.
bool peakValues(int id, const char* name, size_t peaks, std::vector<double>& out,
                std::string& error) {
    out.clear();
    int var;
    // A missing variable succeeds with an empty out, which readAia takes as "not given" and
    // replaces with defaults.
    if (nc_inq_varid(id, name, &var) != NC_NOERR) return true;
    const auto len = length1(id, var);
    if (!len || *len != peaks) {
        error = std::string("mismatched lengths: ") + name + " holds " +
                (len ? std::to_string(*len) : std::string("not one row of")) + " values for " +
                std::to_string(peaks) + " peaks";
        return false;
    }
    out.resize(peaks);
    if (peaks && nc_get_var_double(id, var, out.data()) != NC_NOERR) {
        error = std::string("cannot read ") + name;
        return false;
    }
    for (size_t i = 0; i < peaks; ++i) {
        // Every value must be finite and below the fill limit; the message numbers peaks from one.
        if (!std::isfinite(out[i]) || std::fabs(out[i]) >= kFillLimit) {
            error = std::string(name) + " of peak " + std::to_string(i + 1) + " is missing or not a number";
            return false;
        }
    }
    return true;
}

}  // namespace

// Reads up to eight bytes. It accepts "CDF" followed by version byte 1 (classic), 2 (64-bit
// offset) or 5 (CDF-5), or the eight-byte HDF5 signature that netCDF-4 files begin with; anything
// shorter than four bytes is rejected.
bool looksLikeNetcdf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char head[8] = {};
    in.read(head, sizeof head);
    const auto got = in.gcount();
    if (got >= 4 && head[0] == 'C' && head[1] == 'D' && head[2] == 'F' &&
        (head[3] == 1 || head[3] == 2 || head[3] == 5))
        return true;
    return got == 8 && std::memcmp(head, "\x89HDF\r\n\x1a\n", 8) == 0;
}

bool readAia(const std::string& path, Run& run, std::string& error) {
    // Checking the signature first gives a clearer message for non-netCDF input than nc_open's
    // error text.
    if (!looksLikeNetcdf(path)) {
        error = "not a netCDF file (an AIA/ANDI chromatogram is one)";
        return false;
    }
    NcFile f;
    if (const int rc = nc_open(path.c_str(), NC_NOWRITE, &f.id); rc != NC_NOERR) {
        // Resets the id so that NcFile's destructor does not close an id that nc_open never handed
        // out.
        f.id = -1;
        error = std::string("cannot read it as netCDF: ") + nc_strerror(rc);
        return false;
    }
    const int id = f.id;
    int ov;
    if (nc_inq_varid(id, "ordinate_values", &ov) != NC_NOERR) {
        error = "it has no ordinate_values: not an AIA chromatogram";
        return false;
    }
    const auto n = length1(id, ov);
    if (!n) {
        error = "ordinate_values is not one row of values";
        return false;
    }
    // The count is checked against kMaxPoints before the signal is resized, so an oversized
    // dimension never allocates.
    if (static_cast<std::int64_t>(*n) > kMaxPoints) {
        error = "ordinate_values holds " + std::to_string(*n) + " points (the file is " +
                megabytes(path) + "); a chromatogram holds at most " + std::to_string(kMaxPoints);
        return false;
    }
    // Run is reset only once the file proves to be an AIA chromatogram; it stays untouched on the
    // earlier failures but may be partly filled on later ones.
    run = Run{};
    run.signal.resize(*n);
    if (*n && nc_get_var_double(id, ov, run.signal.data()) != NC_NOERR) {
        error = "cannot read ordinate_values";
        return false;
    }
    for (size_t j = 0; j < *n; ++j) {
        // A sample at or beyond kFillLimit is a netCDF fill value, meaning it was never written;
        // the whole read fails rather than keeping a gap.
        if (std::isfinite(run.signal[j]) && std::fabs(run.signal[j]) >= kFillLimit) {
            error = "sample " + std::to_string(j + 1) + " of ordinate_values was never written "
                    "(fill value)";
            return false;
        }
    }

    // The retention unit governs every time the file holds: the sampling interval, the delay, the
    // raw retention times and the peak times.
    const std::string retentionUnit = textAttribute(id, NC_GLOBAL, "retention_unit");
    const auto toSec = secondsPer(retentionUnit);
    if (!toSec) {
        error = "retention_unit '" + retentionUnit + "' is neither seconds nor minutes";
        return false;
    }
    const auto interval = scalar(id, "actual_sampling_interval");
    int rt;
    // The length of raw_data_retention is checked whenever the variable exists, even when an
    // interval makes its times unused.
    if (nc_inq_varid(id, "raw_data_retention", &rt) == NC_NOERR) {
        const auto len = length1(id, rt);
        if (!len || *len != *n) {
            error = "mismatched lengths: raw_data_retention holds " +
                    (len ? std::to_string(*len) : std::string("no row of")) + " times for " +
                    std::to_string(*n) + " points";
            return false;
        }
        // The times define the grid only when there is no actual_sampling_interval and there are
        // at least two points.
        if (!interval && *n >= 2) {
            // Times instead of an interval: they must lie on an even grid.
            std::vector<double> t(*n);
            if (nc_get_var_double(id, rt, t.data()) != NC_NOERR) {
                error = "cannot read raw_data_retention";
                return false;
            }
            // The step comes from the first and last times: 0, 0.5, ..., 4.5 over 10 points gives
            // (4.5 − 0) / 9 = 0.5. The negated comparison below also rejects a NaN step.
            const double step = (t.back() - t.front()) / static_cast<double>(*n - 1);
            if (!(step > 0) || !std::isfinite(step)) {
                error = "raw_data_retention does not increase (zero or negative interval)";
                return false;
            }
            for (size_t j = 0; j < *n; ++j) {
                // Each time must lie within 1% of a step of its grid position; with a step of 0.5,
                // that is 0.005.
                if (std::fabs(t[j] - (t.front() + static_cast<double>(j) * step)) > 0.01 * step) {
                    error = "raw_data_retention is not evenly spaced (at point " +
                            std::to_string(j + 1) + ")";
                    return false;
                }
            }
            // Times in minutes (toSec 60) with a step of 0.5 give an interval of 30 s; the delay
            // is the first time, converted to minutes.
            run.intervalSec = step * *toSec;
            run.intervalTolerance = 1e-5;
            run.delayMin = t.front() * *toSec / 60;
        }
    }
    // An interval, when present, overrides any grid taken from raw_data_retention.
    if (interval) {
        if (!(*interval > 0) || !std::isfinite(*interval)) {
            error = "actual_sampling_interval is " + std::to_string(*interval) +
                    ": it must be positive";
            return false;
        }
        run.intervalSec = *interval * *toSec;
        // The template keeps the interval as a float.
        run.intervalTolerance = 1e-6;
        const auto delay = scalar(id, "actual_delay_time");
        // A missing or non-finite actual_delay_time gives a delay of zero.
        run.delayMin = delay && std::isfinite(*delay) ? *delay * *toSec / 60 : 0;
    } else if (!(run.intervalSec > 0)) {
        error = "it has neither actual_sampling_interval nor raw_data_retention";
        return false;
    }

    // detector_unit wins; the units attribute of ordinate_values is the fallback.
    run.unit = textAttribute(id, NC_GLOBAL, "detector_unit");
    if (run.unit.empty()) run.unit = textAttribute(id, ov, "units");
    run.detector = textAttribute(id, NC_GLOBAL, "detector_name");
    run.sampleName = textAttribute(id, NC_GLOBAL, "sample_name");
    run.sampleId = textAttribute(id, NC_GLOBAL, "sample_id");
    run.operatorName = textAttribute(id, NC_GLOBAL, "operator_name");
    run.methodName = textAttribute(id, NC_GLOBAL, "company_method_name");
    if (run.methodName.empty()) run.methodName = textAttribute(id, NC_GLOBAL, "detection_method_name");
    run.title = textAttribute(id, NC_GLOBAL, "experiment_title");
    // An absent or malformed stamp leaves the injection time unset.
    run.injection = dayCountOf(textAttribute(id, NC_GLOBAL, "injection_date_time_stamp"));

    // The peak table, when the file brings one.
    int prt;
    // The length of peak_retention_time sets the peak count, and every other peak column must
    // match it.
    if (nc_inq_varid(id, "peak_retention_time", &prt) == NC_NOERR) {
        const auto len = length1(id, prt);
        if (!len) {
            error = "peak_retention_time is not one row of values";
            return false;
        }
        const size_t peaks = *len;
        std::vector<double> times, area, height, start, end, width, b0, b1;
        // The retention times also pass through peakValues, so they are fill-checked too. The
        // checks stop at the first failing column, whose message is left in error.
        if (!peakValues(id, "peak_retention_time", peaks, times, error) ||
            !peakValues(id, "peak_area", peaks, area, error) ||
            !peakValues(id, "peak_height", peaks, height, error) ||
            !peakValues(id, "peak_start_time", peaks, start, error) ||
            !peakValues(id, "peak_end_time", peaks, end, error) ||
            !peakValues(id, "peak_width", peaks, width, error) ||
            !peakValues(id, "baseline_start_value", peaks, b0, error) ||
            !peakValues(id, "baseline_stop_value", peaks, b1, error))
            return false;
        std::vector<std::string> names(peaks);
        int pn;
        // peak_name must be a two-dimensional char array with one row per peak and at most 4096
        // characters per row; without it, the peak names stay empty.
        if (peaks && nc_inq_varid(id, "peak_name", &pn) == NC_NOERR) {
            int ndims = 0, dims[2] = {};
            size_t rows = 0, cols = 0;
            if (nc_inq_varndims(id, pn, &ndims) != NC_NOERR || ndims != 2 ||
                nc_inq_vardimid(id, pn, dims) != NC_NOERR ||
                nc_inq_dimlen(id, dims[0], &rows) != NC_NOERR ||
                nc_inq_dimlen(id, dims[1], &cols) != NC_NOERR || rows != peaks || cols > 4096) {
                error = "mismatched lengths: peak_name is not one name per peak";
                return false;
            }
            std::string all(rows * cols, '\0');
            if (nc_get_var_text(id, pn, all.data()) != NC_NOERR) {
                error = "cannot read peak_name";
                return false;
            }
            // The rows have equal width: row i spans cols characters starting at i × cols, and
            // ends at its first NUL.
            for (size_t i = 0; i < peaks; ++i) {
                std::string s = all.substr(i * cols, cols);
                s = s.substr(0, s.find('\0'));
                names[i] = asUtf8(trimmed(s));
            }
        }
        // The factor from the retention unit to minutes: 1/60 for seconds and 1 for minutes, so a
        // retention time of 90 s becomes 1.5 min.
        const double minutes = *toSec / 60;
        for (size_t i = 0; i < peaks; ++i) {
            Peak p;
            p.rtMin = times[i] * minutes;
            // A missing start or end is derived from the width centred on the retention time: 2.0
            // with a width of 0.4 gives 1.8 to 2.2. Without a width, both equal the retention
            // time.
            const double half = width.empty() ? 0 : width[i] / 2;
            p.startMin = (start.empty() ? times[i] - half : start[i]) * minutes;
            p.endMin = (end.empty() ? times[i] + half : end[i]) * minutes;
            p.height = height.empty() ? 0 : height[i];
            // Areas are in signal units times the retention unit.
            p.area = area.empty() ? 0 : area[i] * minutes;
            // Baseline values stay unset when the file does not give them.
            if (!b0.empty()) p.baseStart = b0[i];
            if (!b1.empty()) p.baseEnd = b1[i];
            p.name = names[i];
            run.peaks.push_back(std::move(p));
        }
    }
    return true;
}

// Builds the whole netCDF file in memory, starting from a 64 KiB buffer, then writes the buffer
// out in one step.
bool writeAia(const std::string& path, const Run& run, std::string& error) {
    int id = -1;
    if (const int rc = nc_create_mem("aia", NC_CLOBBER, 1 << 16, &id); rc != NC_NOERR) {
        error = std::string("netCDF: ") + nc_strerror(rc);
        return false;
    }
    int rc = NC_NOERR;
    // ok keeps the first failure code. Later calls still run but cannot replace it, and ok's
    // result only tells whether any call has failed so far.
    auto ok = [&](int r) {
        if (rc == NC_NOERR) rc = r;
        return rc == NC_NOERR;
    };
    auto text = [&](const char* name, const std::string& value) {
        ok(nc_put_att_text(id, NC_GLOBAL, name, value.size(), value.data()));
    };
    const size_t n = run.signal.size(), peaks = run.peaks.size();
    // The name width must fit the longest name plus its terminating NUL, rounded up to 32, 64 or
    // 128, else 255. A longest name of 40 characters needs 41 and gets 64, which reuses
    // _64_byte_string.
    size_t nameLen = 32;
    for (const Peak& p : run.peaks) nameLen = std::max(nameLen, p.name.size() + 1);
    nameLen = nameLen <= 32 ? 32 : nameLen <= 64 ? 64 : nameLen <= 128 ? 128 : 255;

    // Header: the template's dimensions, scalars and texts.
    int dPoints = 0, dPeaks = 0, dName = 0, dErr = 0, d64 = 0, d2 = 0;
    // Dimensions are defined before the variables that use them, all in define mode, which
    // nc_enddef ends.
    ok(nc_def_dim(id, "_2_byte_string", 2, &d2));
    ok(nc_def_dim(id, "_64_byte_string", 64, &d64));
    if (nameLen != 64) ok(nc_def_dim(id, nameLen == 32 ? "_32_byte_string"
                                         : nameLen == 128 ? "_128_byte_string"
                                                          : "_255_byte_string",
                                     nameLen, &dName));
    else dName = d64;
    ok(nc_def_dim(id, "error_number", 1, &dErr));
    ok(nc_def_dim(id, "point_number", n, &dPoints));
    // With no peaks, no peak dimension or variable is defined, and dataset_completeness says C1
    // only.
    if (peaks) ok(nc_def_dim(id, "peak_number", peaks, &dPeaks));

    const double interval = run.intervalSec;
    // The run length is points times interval: 600 points at 0.5 s give 300 s.
    const double runLength = static_cast<double>(n) * interval;
    const double now = static_cast<double>(std::time(nullptr));
    char stamp[32] = {};
    const std::time_t tt = static_cast<std::time_t>(now);
    std::tm tm{};
    // The dataset stamp is local time with a numeric zone offset; if localtime_r fails, the stamp
    // stays empty.
    if (localtime_r(&tt, &tm)) std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S%z", &tm);

    text("dataset_completeness", peaks ? "C1+C2" : "C1");
    text("aia_template_revision", "1.0");
    text("netcdf_revision", nc_inq_libvers());
    text("languages", "English");
    text("dataset_origin", "Tiberlan");
    text("dataset_date_time_stamp", stamp);
    if (run.injection) text("injection_date_time_stamp", stampOf(*run.injection));
    text("experiment_title", run.title);
    text("operator_name", run.operatorName);
    text("company_method_name", run.methodName);
    text("sample_id", run.sampleId);
    text("sample_name", run.sampleName);
    text("detector_name", run.detector);
    text("detector_unit", run.unit);
    // Every time below is written in seconds to match this attribute, whereas Run keeps its times
    // in minutes.
    text("retention_unit", "seconds");
    text("administrative_comments", run.comment);
    text("raw_data_table_name", run.title);
    if (peaks) {
        text("peak_processing_results_table_name", run.title);
        text("peak_processing_method_name", run.methodName);
    }

    int vErr = 0, vMax = 0, vMin = 0, vLen = 0, vInt = 0, vDelay = 0, vOrd = 0;
    const int errDims[2] = {dErr, d64};
    ok(nc_def_var(id, "error_log", NC_CHAR, 2, errDims, &vErr));
    ok(nc_def_var(id, "detector_maximum_value", NC_FLOAT, 0, nullptr, &vMax));
    ok(nc_def_var(id, "detector_minimum_value", NC_FLOAT, 0, nullptr, &vMin));
    ok(nc_def_var(id, "actual_run_time_length", NC_FLOAT, 0, nullptr, &vLen));
    ok(nc_def_var(id, "actual_sampling_interval", NC_FLOAT, 0, nullptr, &vInt));
    ok(nc_def_var(id, "actual_delay_time", NC_FLOAT, 0, nullptr, &vDelay));
    ok(nc_def_var(id, "ordinate_values", NC_FLOAT, 1, &dPoints, &vOrd));
    ok(nc_put_att_text(id, vOrd, "uniform_sampling_flag", 1, "Y"));

    // One entry per peak column: its variable name, how its value is computed from a Peak, and the
    // variable id filled in when it is defined.
    struct PeakVar {
        const char* name;
        double (*get)(const Peak&, double);
        int var = 0;
    };
    // Peak times are minutes in Run and become seconds (× 60). Areas, in signal units times
    // minutes, become signal units times seconds. Baseline times reuse the start and end, and
    // missing baseline values are written as 0.
    PeakVar pv[] = {
        {"peak_retention_time", [](const Peak& p, double) { return p.rtMin * 60; }},
        {"peak_start_time", [](const Peak& p, double) { return p.startMin * 60; }},
        {"peak_end_time", [](const Peak& p, double) { return p.endMin * 60; }},
        {"peak_width", [](const Peak& p, double) { return (p.endMin - p.startMin) * 60; }},
        {"peak_area", [](const Peak& p, double) { return p.area * 60; }},
        {"peak_area_percent", [](const Peak& p, double) { return p.areaPercent; }},
        {"peak_height", [](const Peak& p, double) { return p.height; }},
        {"peak_height_percent", [](const Peak& p, double) { return p.heightPercent; }},
        {"baseline_start_time", [](const Peak& p, double) { return p.startMin * 60; }},
        {"baseline_start_value", [](const Peak& p, double) { return p.baseStart.value_or(0); }},
        {"baseline_stop_time", [](const Peak& p, double) { return p.endMin * 60; }},
        {"baseline_stop_value", [](const Peak& p, double) { return p.baseEnd.value_or(0); }},
    };
    int vName = 0;
    if (peaks) {
        // Each peak column is a float over peak_number; peak_name is a char array of one row per
        // peak, each as wide as the names.
        for (PeakVar& v : pv) ok(nc_def_var(id, v.name, NC_FLOAT, 1, &dPeaks, &v.var));
        const int nameDims[2] = {dPeaks, dName};
        ok(nc_def_var(id, "peak_name", NC_CHAR, 2, nameDims, &vName));
    }
    // Leaves define mode; the value writes below require data mode.
    ok(nc_enddef(id));

    // Values.
    const std::string noError(64, '\0');
    const size_t errStart[2] = {0, 0}, errCount[2] = {1, 64};
    // error_log receives a single row of 64 NULs.
    ok(nc_put_vara_text(id, vErr, errStart, errCount, noError.data()));
    double lo = 0, hi = 0;
    // The detector minimum and maximum come from the signal; an empty signal writes 0 for both.
    if (n) {
        lo = *std::min_element(run.signal.begin(), run.signal.end());
        hi = *std::max_element(run.signal.begin(), run.signal.end());
    }
    ok(nc_put_var_double(id, vMax, &hi));
    ok(nc_put_var_double(id, vMin, &lo));
    ok(nc_put_var_double(id, vLen, &runLength));
    // Doubles are written into float variables, so libnetcdf converts them on write.
    ok(nc_put_var_double(id, vInt, &interval));
    const double delay = run.delayMin * 60;
    ok(nc_put_var_double(id, vDelay, &delay));
    if (n) ok(nc_put_var_double(id, vOrd, run.signal.data()));
    if (peaks) {
        std::vector<double> col(peaks);
        for (PeakVar& v : pv) {
            for (size_t i = 0; i < peaks; ++i) col[i] = v.get(run.peaks[i], 0);
            ok(nc_put_var_double(id, v.var, col.data()));
        }
        // Each name is NUL-padded to the row width; a longer name is cut to nameLen − 1 characters
        // so a NUL always follows it.
        std::string names(peaks * nameLen, '\0');
        for (size_t i = 0; i < peaks; ++i)
            std::memcpy(&names[i * nameLen], run.peaks[i].name.data(),
                        std::min(run.peaks[i].name.size(), nameLen - 1));
        ok(nc_put_var_text(id, vName, names.data()));
    }

    NC_memio mem{};
    // The file is closed even after a failure, so its memory is handed back; an earlier failure
    // stays the one that is reported.
    const int closed = nc_close_memio(id, &mem);
    if (rc == NC_NOERR) rc = closed;
    if (rc != NC_NOERR) {
        // On failure the buffer is freed here, if one exists; on success it is freed after the
        // write.
        if (mem.memory) std::free(mem.memory);
        error = std::string("netCDF: ") + nc_strerror(rc);
        return false;
    }
    const std::span<const std::uint8_t> bytes(static_cast<const std::uint8_t*>(mem.memory),
                                              mem.size);
    // writeFileAtomic reports through error, and only Ok counts as success.
    const auto status = tiberlan::loader::writeFileAtomic(path, bytes, error);
    std::free(mem.memory);
    return status == tiberlan::loader::FileWriteStatus::Ok;
}

}  // namespace host::outside
