#include "jobs/job.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstddef>

#include "records/datetime.h"
#include "records/print.h"

namespace host::jobs {

namespace {
std::vector<const JobKind*>& registry() {
    static std::vector<const JobKind*> kinds;
    return kinds;
}
}  // namespace

RegisterJobKind::RegisterJobKind(const JobKind& kind) {
    auto& kinds = registry();
    kinds.push_back(&kind);
    std::sort(kinds.begin(), kinds.end(),
              [](const JobKind* a, const JobKind* b) { return a->flag < b->flag; });
}

const std::vector<const JobKind*>& jobKinds() {
    return registry();
}

const JobKind* jobKind(const std::string& name) {
    for (const JobKind* k : registry())
        if (name == k->name) return k;
    return nullptr;
}

Bytes defaultPrintSettings() {
    INFORM_PRINT p{};
    p.iPrint_Version = 16;
    // Every column shown, with widths (characters) and number formats (0..5: 1..6 decimals,
    // 6..10: exponent forms) a laboratory would choose; text columns ignore their format.
    // The fields are packed: written through byte offsets, never bound to references.
    auto* base = reinterpret_cast<unsigned char*>(&p);
    auto columns = [base](std::size_t shownAt, std::size_t widthAt, std::size_t formatAt,
                          std::size_t count, std::initializer_list<float> widths,
                          std::initializer_list<int> formats) {
        for (std::size_t i = 0; i < count; ++i) {
            base[shownAt + i] = 1;
            const float w = i < widths.size() ? widths.begin()[i] : 10.0f;
            std::memcpy(base + widthAt + i * sizeof w, &w, sizeof w);
            base[formatAt + i] =
                static_cast<unsigned char>(i < formats.size() ? formats.begin()[i] : 1);
        }
    };
#define TIBERLAN_COLUMNS(shown, width, format)                                                    \
    offsetof(INFORM_PRINT, shown), offsetof(INFORM_PRINT, width), offsetof(INFORM_PRINT, format), \
        sizeof(INFORM_PRINT::shown)
    // Each width holds its column's header in both languages, so that the text reports
    // (fixed-width fields, cut at the width) show every header whole: "Площадь,мв*мин" 14,
    // "Ширина,сек" 10, "Rel.volume" 10, "Конц., % площ." 14, "Индекс начала, мин" 18.
    // N, time, index, detector, component, height, area, height %, area %, width, type, group.
    columns(TIBERLAN_COLUMNS(bOut_TabPeak, fWidth_TabPeak, bNum_TabPeak),
            {5, 10, 10, 10, 16, 11, 14, 9, 9, 10, 7, 7}, {0, 2, 1, 0, 0, 2, 2, 1, 1, 1, 0, 0});
    // N, name, detector, time, window, four concentrations, height, area.
    columns(TIBERLAN_COLUMNS(bOut_TabComp, fWidth_TabComp, bNum_TabComp),
            {5, 16, 10, 10, 12, 14, 14, 14, 14, 11, 14}, {0, 0, 0, 2, 2, 3, 3, 3, 3, 2, 2});
    // N, name, detector, start, end, four concentrations, height, area.
    columns(TIBERLAN_COLUMNS(bOut_TabGroup, fWidth_TabGroup, bNum_TabGroup),
            {5, 16, 10, 18, 17, 14, 14, 14, 14, 11, 14}, {0, 0, 0, 2, 2, 3, 3, 3, 3, 2, 2});
    columns(TIBERLAN_COLUMNS(bOut_TabStatic, fWidth_TabStatic, bNum_TabStatic),
            {5, 14, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6}, {});
    columns(TIBERLAN_COLUMNS(bOut_TabBook, fWidth_TabBook, bNum_TabBook), {8, 12, 30, 12}, {});
#undef TIBERLAN_COLUMNS
    p.bPrint_Met = p.bPrint_Grad = p.bPrint_Comp = p.bPrint_Group = 1;
    std::memset(p.bPrint_MetPar, 1, sizeof p.bPrint_MetPar);
    std::memset(p.bPrint_GradPar, 1, sizeof p.bPrint_GradPar);
    std::memset(p.bPrint_CompPar, 1, sizeof p.bPrint_CompPar);
    std::memset(p.bPrint_GroupPar, 1, sizeof p.bPrint_GroupPar);
    p.bPrint_Static = 1;
    p.bPrint_Journal = 1;
    p.iPrint_Index = -1;  // the default printer
    return bytesOf(p);
}

double dateTime(int year, int month, int day, int hour, int minute, int second) {
    tiberlan::records::CivilDateTime dt;
    dt.year = year;
    dt.month = month;
    dt.day = day;
    dt.hour = hour;
    dt.minute = minute;
    dt.second = second;
    return tiberlan::records::toDayCount(dt).value_or(0.0);
}

Bytes plotBitmap(int width, int height,
                 const std::vector<std::vector<std::pair<double, double>>>& series) {
    // The report prints these graphs about four inches wide: drawn at four times their screen
    // size they reach more than 300 dots an inch on paper. Plain pixels of a few colours (no
    // smoothing, which a printer's resolution does not need) keep the bitmap in 16 colours, so
    // it travels as a 4-bit BMP of a quarter the bytes.
    constexpr int k = 4;
    static const QColor colours[] = {Qt::blue,     Qt::red,        Qt::darkGreen, Qt::magenta,
                                     Qt::darkCyan, Qt::darkYellow, Qt::black,     Qt::darkBlue,
                                     Qt::darkRed,  Qt::gray};
    QImage img(width * k, height * k, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(QPen(Qt::black, k));
    p.drawRect(QRectF(k / 2.0, k / 2.0, img.width() - k, img.height() - k));
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    bool any = false;
    for (const auto& s : series)
        for (const auto& [x, y] : s) {
            if (!any) {
                x0 = x1 = x;
                y0 = y1 = y;
                any = true;
            }
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    const double spanX = std::max(1e-12, x1 - x0), spanY = std::max(1e-12, y1 - y0);
    const double margin = 8.0 * k;
    int colour = 0;
    for (const auto& s : series) {
        QPolygonF line;
        for (const auto& [x, y] : s)
            line << QPointF(margin + (img.width() - 2 * margin) * ((x - x0) / spanX),
                            img.height() - margin - (img.height() - 2 * margin) * ((y - y0) / spanY));
        p.setPen(QPen(colours[colour++ % 10], 1.5 * k));
        p.drawPolyline(line);
        p.setBrush(p.pen().color());
        for (const QPointF& pt : line) p.drawEllipse(pt, 2.0 * k, 2.0 * k);
        p.setBrush(Qt::NoBrush);
    }
    p.end();
    QList<QRgb> palette{QColor(Qt::white).rgb(), QColor(Qt::black).rgb()};
    for (const QColor& c : colours)
        if (!palette.contains(c.rgb())) palette << c.rgb();
    const QImage indexed = img.convertToFormat(QImage::Format_Indexed8, palette, Qt::ThresholdDither);
    QByteArray bmp;
    QBuffer buf(&bmp);
    buf.open(QIODevice::WriteOnly);
    indexed.save(&buf, "BMP");
    return Bytes(bmp.begin(), bmp.end());
}

double Random::uniform() {
    // splitmix64: small, fast and the same everywhere.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
}

int Random::integer(int lo, int hi) {
    if (hi <= lo) return lo;
    return lo + std::min(hi - lo, static_cast<int>(uniform() * (hi - lo + 1)));
}

}  // namespace host::jobs
