// Chromatogram job: print settings, the chromatogram stream and its picture.
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <memory>

#include "chrom_tools.h"
#include "jobs/job.h"
#include "stream.h"

namespace host::jobs {

// The chromatogram picture as the workstation hands it over: the signal of every working
// channel drawn into a Windows bitmap file (blank when there is no readable chromatogram).
Bytes drawSignalBitmap(const TChromModule* cm) {
    // Narrow enough for a portrait page (650 report units) without being turned.
    QImage img(640, 400, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(0, 0, img.width() - 1, img.height() - 1);
    static const QColor colours[] = {Qt::blue,     Qt::red,        Qt::darkGreen, Qt::magenta,
                                     Qt::darkCyan, Qt::darkYellow, Qt::black,     Qt::darkBlue,
                                     Qt::darkRed,  Qt::gray};
    if (cm) {
        int colour = 0;
        for (const auto& column : cm->Signal) {
            if (column.size() < 2) continue;
            const auto [lo, hi] = std::minmax_element(column.begin(), column.end());
            const double span = std::max(1.0, double(*hi) - double(*lo));
            const double n = double(column.size() - 1);
            QPolygonF line;
            // At most one point per pixel column keeps the drawing cheap for long signals.
            const std::size_t step = std::max<std::size_t>(1, column.size() / 2400);
            for (std::size_t i = 0; i < column.size(); i += step)
                line << QPointF(
                    5 + (img.width() - 10) * (double(i) / n),
                    img.height() - 5 - (img.height() - 10) * ((column[i] - *lo) / span));
            p.setPen(QPen(colours[colour++ % 10], 1));
            p.drawPolyline(line);
        }
    }
    p.end();
    QByteArray bmp;
    QBuffer buf(&bmp);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "BMP");
    return Bytes(bmp.begin(), bmp.end());
}

namespace {

// A demo chromatogram processed by the processing library (peaks, identification, groups);
// when the library cannot be loaded, the raw chromatogram with a note.
Bytes synthesize(std::uint64_t seed) {
    auto m = synthChromModule(synth::demoScenario(seed));
    std::string error;
    processChrom(*m, processingLibraryPath(), synth::ProcOptions{}, error);
    tiberlan::loader::MemoryStream s;
    m->SaveChromToStreamFull(s);
    return s.take();
}

bool stage(const Bytes& main, Job& job, std::string&) {
    auto cm = std::make_unique<TChromModule>();
    cm->AllowErrorMessages = false;
    const bool readable = cm->LoadChromFromBytes(main);
    if (!readable) job.notes.push_back("picture: the chromatogram cannot be read; a blank picture is sent");
    job.blocks[mmf_PRINTINFO] = defaultPrintSettings();
    job.blocks[mmf_BITMAP] = drawSignalBitmap(readable ? cm.get() : nullptr);
    job.blocks[mmf_CHROM] = main;
    return true;
}

const JobKind kind{"chrom",
                   1u << 0,
                   mmf_CHROM,
                   "chromatogram report: a processed synthetic chromatogram with its picture",
                   "a chromatogram stream (.chr)",
                   synthesize,
                   stage};
const RegisterJobKind reg(kind);

}  // namespace
}  // namespace host::jobs
