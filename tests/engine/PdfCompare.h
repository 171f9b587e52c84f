// Checks a report written by the engine's PDF writer against the same pages through Qt's PDF
// engine: the text of every page (poppler), qpdf's structure check, and a rendered page.
#pragma once

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include "engine/Prepared.h"
#include "pdf/PdfWriter.h"

namespace enginetest {

inline QString run(const QString& program, const QStringList& args, int* exitCode = nullptr) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    p.waitForFinished(120000);
    if (exitCode) *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAll());
}

inline bool pdfToolsPresent() {
    for (const char* tool : {"pdftotext", "pdftoppm", "qpdf"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) return false;
    return true;
}

// Qt's PDF engine maps ligature glyphs to the presentation forms (U+FB00...), ours to the letters
// they stand for; texts are compared with the letters.
inline QString ligaturesAsLetters(QString s) {
    static const std::pair<char16_t, const char*> forms[] = {
        {0xFB00, "ff"}, {0xFB01, "fi"}, {0xFB02, "fl"}, {0xFB03, "ffi"},
        {0xFB04, "ffl"}, {0xFB05, "st"}, {0xFB06, "st"}};
    for (const auto& [form, letters] : forms) s.replace(QChar(form), QString::fromLatin1(letters));
    return s;
}

// Page texts in reading order, or with `layout` as the page shows them (lines kept, runs of spaces
// made one: poppler's column grid moves by a space when a glyph moves by a hundredth of a point).
inline QStringList pdfPageTexts(const QString& pdf, bool layout = false) {
    QStringList args{pdf, QStringLiteral("-")};
    if (layout) args.prepend(QStringLiteral("-layout"));
    QStringList pages = run(QStringLiteral("pdftotext"), args).split(QChar(0x0C));
    if (layout)
        for (QString& page : pages) {
            QStringList lines = page.split(QLatin1Char('\n'));
            for (QString& l : lines) l = l.simplified();
            page = lines.join(QLatin1Char('\n'));
        }
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

// Share of pixels whose colour differs by more than a quarter of the range in any channel. The
// two writers place picture edges and antialias a few glyphs differently: about 0.3 % of a page.
inline double differingShare(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return 1.0;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    qint64 differing = 0;
    for (int row = 0; row < x.height(); ++row) {
        const QRgb* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const QRgb* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            if (std::abs(qRed(p[col]) - qRed(q[col])) > 64 ||
                std::abs(qGreen(p[col]) - qGreen(q[col])) > 64 ||
                std::abs(qBlue(p[col]) - qBlue(q[col])) > 64)
                ++differing;
    }
    return double(differing) / (double(x.width()) * x.height());
}

// Writes `report` both ways into `dir` as NAME.pdf and NAME-qt.pdf and compares them; page
// `renderedPage` (1-based) of each is kept as NAME-p<N>.png and NAME-qt-p<N>.png.
inline void expectSameAsQtWriter(const tiberlan::engine::PreparedReport& report,
                                 const QString& dir, const QString& name, int renderedPage = 1) {
    using namespace tiberlan::engine;
    QDir().mkpath(dir);
    const QString ours = dir + QLatin1Char('/') + name + QStringLiteral(".pdf");
    const QString qts = dir + QLatin1Char('/') + name + QStringLiteral("-qt.pdf");
    {
        QFile f(ours), g(qts);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && g.open(QIODevice::WriteOnly));
        QString error;
        ASSERT_EQ(pdf::writePdf(report, f, name, &error), pdf::WriteStatus::Written)
            << qPrintable(error);
        ASSERT_TRUE(pdf::writePdfThroughQt(report, g, name, &error)) << qPrintable(error);
    }
    int code = -1;
    const QString check = run(QStringLiteral("qpdf"), {QStringLiteral("--check"), ours}, &code);
    EXPECT_EQ(code, 0) << qPrintable(name) << ": " << qPrintable(check);

    for (bool layout : {false, true}) {
        const QStringList a = pdfPageTexts(ours, layout), b = pdfPageTexts(qts, layout);
        EXPECT_EQ(a.size(), report.pageCount()) << qPrintable(name);
        ASSERT_EQ(a.size(), b.size()) << qPrintable(name);
        for (int i = 0; i < a.size(); ++i)
            EXPECT_EQ(a[i].toStdString(), ligaturesAsLetters(b[i]).toStdString())
                << qPrintable(name) << " page " << i + 1 << (layout ? " (layout)" : "");
    }

    const QString page = QString::number(renderedPage);
    for (const QString& f : {ours, qts})
        run(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
             QStringLiteral("-f"), page, QStringLiteral("-l"), page, QStringLiteral("-singlefile"),
             f, f.chopped(4) + QStringLiteral("-p") + page});
    const QImage x(ours.chopped(4) + QStringLiteral("-p") + page + QStringLiteral(".png"));
    const QImage y(qts.chopped(4) + QStringLiteral("-p") + page + QStringLiteral(".png"));
    ASSERT_FALSE(x.isNull());
    ASSERT_FALSE(y.isNull());
    EXPECT_LT(differingShare(x, y), 0.004) << qPrintable(name) << " page " << renderedPage;
}

}  // namespace enginetest
