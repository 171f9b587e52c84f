// Subtraction of a blank chromatogram stored in a chromatogram file. The file is outside input:
// it is opened read-only, must be a regular file, and every count in it is checked against the
// file size in 64 bits before anything of the signal changes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "proc_internal.h"
#include "records/text.h"

namespace proc {
namespace {

// Number of bytes read at offset 0 before the header length is known; the version and
// header-length checks just after see only these bytes, and the rest of head is still zero then.
constexpr int64_t kPrefix = 35;
// Files shorter than this are rejected before anything is read.
constexpr int64_t kMinHeader = 100;
// Cap on the peak records summed over all ten channels, checked before any record is read.
constexpr int64_t kMaxBlankPeaks = 4000;

class File {
  public:
    // O_NONBLOCK keeps the open from waiting when the path names a FIFO, and fstat then rejects
    // anything that is not a regular file; on any failure ok_ stays false, and the destructor
    // still closes a descriptor that was opened.
    explicit File(const std::string& path) {
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd_ < 0) return;
        struct stat st;
        if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return;
        size_ = static_cast<int64_t>(st.st_size);
        ok_ = true;
    }
    ~File() {
        if (fd_ >= 0) ::close(fd_);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    bool ok() const { return ok_; }
    int64_t size() const { return size_; }
    // Reads exactly n bytes at off.
    bool read(int64_t off, void* dst, int64_t n) const {
        auto* p = static_cast<char*>(dst);
        while (n > 0) {
            const ssize_t r =
                ::pread(fd_, p, static_cast<size_t>(std::min<int64_t>(n, 1 << 30)), off);
            if (r <= 0) return false;
            p += r;
            off += r;
            n -= r;
        }
        return true;
    }

  private:
    int fd_ = -1;
    int64_t size_ = 0;
    bool ok_ = false;
};

// col maps a detector index to its column within one signal row, or -1 when the blank has no data
// for it; signal holds rows rows of cols values each, row after row.
struct Blank {
    INFORM_CHROM head;
    int cols = 0;
    int64_t rows = 0;
    int col[10] = {};
    std::vector<int32_t> signal;
    std::vector<PROC_PEAK> peaks[10];
};

bool readBlank(const std::string& path, Blank& b) {
    File f(path);
    if (!f.ok() || f.size() < kMinHeader) return false;
    std::memset(static_cast<void*>(&b.head), 0, sizeof b.head);
    if (!f.read(0, &b.head, kPrefix)) return false;
    if (b.head.bChrom_Version != 14) return false;
    const int64_t headLen = b.head.iLong_DatChrom;
    if (headLen <= 0 || headLen > f.size()) return false;
    // The second read takes the smaller of the header length and the struct size, so extra header
    // bytes are skipped and a shorter header leaves the remaining fields zero.
    if (!f.read(0, &b.head, std::min<int64_t>(headLen, sizeof(INFORM_CHROM)))) return false;
    int working = 0;
    for (int d = 0; d < 10; ++d) {
        b.col[d] = b.head.bBasWrk[d] ? working++ : -1;
    }
    if (working == 0 || working != b.head.bNum_BasWrk) return false;
    b.cols = working;
    b.rows = b.head.lChrom_Long;
    if (b.rows < 1) return false;
    // Example: 2 working columns and 1000 rows give 8000 bytes, which must fit between the header
    // and the end of the file.
    const int64_t sigBytes = 4 * b.cols * b.rows;
    if (sigBytes > f.size() - headLen) return false;
    const int64_t method = b.head.lSize_Method, calc = b.head.iLong_Calc;
    if (method < 0 || calc < 0) return false;
    int64_t off = headLen + sigBytes;
    // Each length is compared with the bytes left after the offset, not added to the offset first,
    // so the sum cannot overflow.
    if (method > f.size() - off) return false;
    off += method;
    if (calc > f.size() - off) return false;
    off += calc;
    // Peak records follow for every channel, as in any chromatogram file.
    int64_t total = 0;
    for (int d = 0; d < 10; ++d)
        total += std::max<int64_t>(0, static_cast<int64_t>(b.head.iChrom_NP[d]) + 1);
    if (total > kMaxBlankPeaks) return false;
    const int64_t recLen = b.head.iLong_Peak;
    // Records lie recLen bytes apart; only the first min(recLen, sizeof(PROC_PEAK)) bytes of each
    // are kept, and the rest of the record stays zero.
    if (total > 0 && (recLen <= 0 || total * recLen > f.size() - off)) return false;
    b.signal.resize(static_cast<size_t>(b.cols * b.rows));
    // The signal is read only after every size check has passed, so a rejected file leaves the
    // chromatogram untouched.
    if (!f.read(headLen, b.signal.data(), sigBytes)) return false;
    const int64_t keep = std::min<int64_t>(recLen, sizeof(PROC_PEAK));
    for (int d = 0; d < 10; ++d) {
        const int64_t cnt = std::max<int64_t>(0, static_cast<int64_t>(b.head.iChrom_NP[d]) + 1);
        b.peaks[d].assign(static_cast<size_t>(cnt), PROC_PEAK{});
        for (int64_t i = 0; i < cnt; ++i) {
            std::memset(static_cast<void*>(&b.peaks[d][static_cast<size_t>(i)]), 0,
                        sizeof(PROC_PEAK));
            if (!f.read(off, &b.peaks[d][static_cast<size_t>(i)], keep)) return false;
            off += recLen;
        }
    }
    return true;
}

}  // namespace

bool subtractBlank(Work& w) {
    INFORM_CHROM& c = *w.chrom;
    // The name is stored in the ANSI code page; it is used as given, never through a shell.
    const std::string path = tiberlan::records::ansiText(c.szStart_SubChrom);
    if (path.empty()) return false;
    Blank b;
    if (!readBlank(path, b)) return false;
    for (int d = 0; d < 10; ++d) {
        // Detectors that are not working, or that have no blank column, keep their signal and
        // their limits.
        if (!w.basWrk[d] || b.col[d] < 0 || w.len <= 0) continue;
        const Column col = column(w, d);
        const std::vector<PROC_PEAK>& pk = b.peaks[d];
        size_t cur = 0;
        const int64_t blankMin = b.head.lChrom_Min[d];
        int64_t mn = INT64_MAX, mx = INT64_MIN;
        for (int64_t j = 0; j < w.len; ++j) {
            // When the chromatogram is longer than the blank, the last blank row repeats: with 100
            // blank rows, j = 150 reads row 99.
            const int64_t bj = std::min(j, b.rows - 1);
            int64_t v = b.signal[static_cast<size_t>(bj * b.cols + b.col[d])];
            // Inside a blank peak the blank counts with its baseline, not with the peak.
            while (cur < pk.size() && pk[cur].lNepp < j) ++cur;
            if (cur < pk.size() && pk[cur].lNbpp <= j) {
                const PROC_PEAK& q = pk[cur];
                // A one-point peak takes its start baseline. Otherwise the baseline is
                // interpolated: with lNbpp 10, lNepp 20 and baselines 100 and 200, j = 15 gives
                // 150.
                if (q.lNepp == q.lNbpp)
                    v = q.lBpp_Base;
                else
                    v = satTrunc(q.lBpp_Base +
                                 static_cast<double>(j - q.lNbpp) *
                                     (static_cast<double>(q.lEpp_Base) - q.lBpp_Base) /
                                     (static_cast<double>(q.lNepp) - q.lNbpp));
            }
            // The blank minimum is added back, so a blank equal to its own minimum leaves the
            // point unchanged; the result saturates to 32 bits.
            const int32_t nv = sat32(static_cast<int64_t>(col.ref(j)) - v + blankMin);
            col.ref(j) = nv;
            mn = std::min<int64_t>(mn, nv);
            mx = std::max<int64_t>(mx, nv);
        }
        const int64_t oldMin = c.lChrom_Min[d];
        // If the result dips below the stored minimum, the whole column is lifted: with oldMin 0
        // and mn -50, every point gains 50.
        if (mn < oldMin) {
            const int64_t diff = oldMin - mn;
            for (int64_t j = 0; j < w.len; ++j) col.ref(j) = sat32(col.ref(j) + diff);
            mn += diff;
            mx += diff;
        }
        // The stored range is kept at least one millivolt wide.
        if (static_cast<double>(mx - mn) < w.oneMV)
            mx = satTrunc(static_cast<double>(mn) + w.oneMV);
        c.lChrom_Min[d] = sat32(mn);
        c.lChrom_Max[d] = sat32(mx);
    }
    c.bFlag_SubChrom = 1;
    c.bProc_SubChrom = 0;
    return true;
}

}  // namespace proc
