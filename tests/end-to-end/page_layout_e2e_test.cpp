// Every job kind printed into a PDF in both report languages, under the labs' Russian locale
// (decimal comma) and under the C locale, with ordinary and stress inputs: the words of every
// page, as pdftotext reads them with their boxes, never overprint one another, never run past
// the paper, and one page never shows numbers with two different decimal separators.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace {

struct Word {
    double x0, y0, x1, y1;
    QString text;
};

struct PdfPage {
    double width = 0, height = 0;
    std::vector<Word> words;
};

// The pages of a PDF with their words and boxes (points, origin top left).
std::vector<PdfPage> readWords(const QString& pdf, QString* error) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        *error = QStringLiteral("pdftotext failed: ") + QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    std::vector<PdfPage> pages;
    QXmlStreamReader xml(p.readAllStandardOutput());
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const auto a = xml.attributes();
        if (xml.name() == QLatin1String("page")) {
            pages.push_back({a.value("width").toDouble(), a.value("height").toDouble(), {}});
        } else if (xml.name() == QLatin1String("word") && !pages.empty()) {
            Word w{a.value("xMin").toDouble(), a.value("yMin").toDouble(),
                   a.value("xMax").toDouble(), a.value("yMax").toDouble(), {}};
            w.text = xml.readElementText();
            pages.back().words.push_back(w);
        }
    }
    if (xml.hasError()) *error = xml.errorString();
    return pages;
}

// A number written with one decimal separator ("1,463", "-0.95", "4.5E-03"); dates, versions
// ("v2.1") and times are not numbers here.
QChar decimalSeparatorOf(QString word) {
    static const QRegularExpression number(
        QStringLiteral("^[-+]?\\d+([.,])\\d+([eE][-+]?\\d+)?$"));
    while (!word.isEmpty() && QStringLiteral("();:%*").contains(word.back())) word.chop(1);
    while (!word.isEmpty() && QStringLiteral("(").contains(word.front())) word.remove(0, 1);
    const auto m = number.match(word);
    return m.hasMatch() ? m.captured(1).at(0) : QChar();
}

// What is wrong with one page: words past the paper, words printed over words, two separators.
QStringList pageFaults(const PdfPage& pg) {
    QStringList faults;
    const double slack = 0.5;
    for (const Word& w : pg.words)
        if (w.x0 < -slack || w.y0 < -slack || w.x1 > pg.width + slack || w.y1 > pg.height + slack)
            faults << QStringLiteral("past the paper: \"%1\"").arg(w.text);
    for (size_t i = 0; i < pg.words.size(); ++i)
        for (size_t j = i + 1; j < pg.words.size(); ++j) {
            const Word& a = pg.words[i];
            const Word& b = pg.words[j];
            const double ox = std::min(a.x1, b.x1) - std::max(a.x0, b.x0);
            const double oy = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
            const double h = std::min(a.y1 - a.y0, b.y1 - b.y0);
            // Glyph boxes of neighbouring lines and words touch; overprinting covers a good part
            // of a line's height and more than a sliver across.
            if (ox > 1.0 && oy > 0.35 * h)
                faults << QStringLiteral("over each other: \"%1\" and \"%2\"").arg(a.text, b.text);
        }
    // A number cut in two at its separator: "0." at a line's end with the rest of its digits
    // under it (a list "1, 2, 3" that wraps goes on with "2," and is no fault).
    static const QRegularExpression head(QStringLiteral("^[-+]?\\d+[.,]$"));
    static const QRegularExpression tail(QStringLiteral("^\\d{2,}([eE][-+]?\\d+)?$"));
    for (const Word& a : pg.words) {
        if (!head.match(a.text).hasMatch()) continue;
        for (const Word& b : pg.words) {
            const double h = a.y1 - a.y0;
            if (!tail.match(b.text).hasMatch() || b.y0 < a.y1 - 0.3 * h ||
                b.y0 > a.y1 + 0.5 * h || std::min(a.x1, b.x1) - std::max(a.x0, b.x0) <= 0)
                continue;
            faults << QStringLiteral("number broken: \"%1\" over \"%2\"").arg(a.text, b.text);
        }
    }
    QString separators;
    for (const Word& w : pg.words) {
        const QChar s = decimalSeparatorOf(w.text);
        if (!s.isNull() && !separators.contains(s)) separators += s;
    }
    if (separators.size() > 1) {
        QStringList shown;
        for (const Word& w : pg.words)
            if (!decimalSeparatorOf(w.text).isNull()) shown << w.text;
        faults << QStringLiteral("two decimal separators: ") + shown.join(QLatin1Char(' '));
    }
    return faults;
}

// The words of every page of a PDF, joined by blanks; each page's faults fail the test.
QString pageWordsWithoutFaults(const QString& pdf) {
    QString error;
    const std::vector<PdfPage> pages = readWords(pdf, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_FALSE(pages.empty());
    QString all;
    for (size_t i = 0; i < pages.size(); ++i) {
        for (const Word& w : pages[i].words) all += w.text + QLatin1Char(' ');
        const QStringList faults = pageFaults(pages[i]);
        EXPECT_TRUE(faults.isEmpty()) << "page " << i + 1 << ": " << faults.join("\n").toStdString();
    }
    return all;
}

class PageLayout : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString& name) const { return dir.path() + "/" + name; }

    // Prints one job into `pdf` with the report language and the process locale given.
    QString print(const QString& kind, int lang, const char* locale, const QString& pdf,
                  const QStringList& extra = {}) {
        const QString home = path(QStringLiteral("home-%1").arg(lang));
        QDir(home).mkpath(QStringLiteral("config/Orvessa"));
        QDir(home).mkpath(QStringLiteral("runtime"));
        QFile::setPermissions(home + "/runtime", QFileDevice::ReadOwner |
                                                     QFileDevice::WriteOwner |
                                                     QFileDevice::ExeOwner);
        QFile ini(home + "/config/Orvessa/TiberlanWin.ini");
        if (!ini.open(QIODevice::WriteOnly)) return QStringLiteral("no settings file");
        ini.write(QStringLiteral("[General]\nLang=%1\n").arg(lang).toLatin1());
        ini.close();
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", home + "/config");
        env.insert("XDG_CONFIG_DIRS", path("none"));
        env.insert("XDG_RUNTIME_DIR", home + "/runtime");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("LANG", QString::fromLatin1(locale));
        env.insert("LC_ALL", QString::fromLatin1(locale));
        env.remove("LC_NUMERIC");
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.remove("TIBERLAN_PRINT_TO_PDF");
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir.path());
        p.start(HOST_PATH, QStringList{"print", "--job", kind} + extra +
                               QStringList{"--pdf", pdf, "--program", PRINT_PATH});
        if (!p.waitForFinished(300000)) return QStringLiteral("host did not finish");
        const QString log =
            QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        if (p.exitCode() != 0 || !QFileInfo::exists(pdf)) return QStringLiteral("failed: ") + log;
        return {};
    }

    // The gasoline protocol's texts as a lab types them: legal names of 80 to 150 characters
    // (quoted: the settings file would read a text with commas as a list).
    void storeLongProtocolTexts(int lang) {
        const QString home = path(QStringLiteral("home-%1").arg(lang));
        QDir(home).mkpath(QStringLiteral("config/Orvessa"));
        QFile ini(home + "/config/Orvessa/TiberlanPrint.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        const char* texts =
            "[BenzinForm]\n"
            "OrgName.Text=\"Открытое акционерное общество «Мозырский нефтеперерабатывающий завод "
            "имени Героя Социалистического Труда В. П. Иванова», центральная заводская "
            "лаборатория\"\n"
            "LabName.Text=\"Испытательная лаборатория нефтепродуктов, аккредитованная в "
            "Национальной системе аккредитации Республики Беларусь\"\n"
            "AdressTelefon.Text=\"247760, Республика Беларусь, Гомельская область, г. Мозырь, "
            "промышленная зона «Нефтезаводская», корпус 12, тел. +375 236 37-24-56, факс "
            "+375 236 37-24-57\"\n"
            "DirectorPost.Text=\"Первый заместитель генерального директора по производству — "
            "главный инженер открытого акционерного общества\"\n"
            "ProductName.Text=\"Бензин автомобильный неэтилированный АИ-95-К5 экологического "
            "класса К5, проба № 1045 из резервуара РВС-5000 № 17, партия 2026/12-118\"\n"
            "MethodND.Text=\"СТБ 1276-2001 Бензины автомобильные. Определение детонационной "
            "стойкости и углеводородного состава методом капиллярной газовой хроматографии\"\n";
        ini.write(texts);
    }

    QTemporaryDir dir;
};

// The pictures of a PDF as `pdfimages -list` reports them: encoding and resolution on the page.
struct PdfImage {
    QString encoding;
    int xPpi = 0, yPpi = 0;
};

std::vector<PdfImage> listImages(const QString& pdf, QString* error) {
    QProcess p;
    p.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        *error = QStringLiteral("pdfimages failed: ") + QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    std::vector<PdfImage> images;
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    // page num type width height color comp bpc enc interp object ID x-ppi y-ppi size ratio
    for (const QString& line : lines.mid(2)) {
        const QStringList f = line.simplified().split(QLatin1Char(' '));
        if (f.size() < 14) continue;
        images.push_back({f[8], f[12].toInt(), f[13].toInt()});
    }
    return images;
}

// How far down each page of a PDF is inked, as a share of the page height, the page footer
// (the lowest tenth) left out: rendered in grey at a low resolution.
std::vector<double> inkedDepth(const QString& pdf, const QString& prefix, QString* error) {
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("20"),
                                         QStringLiteral("-gray"), pdf, prefix});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        *error = QStringLiteral("pdftoppm failed: ") + QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    const QFileInfo base(prefix);
    QStringList files = QDir(base.path()).entryList({base.fileName() + QStringLiteral("-*.pgm")},
                                                    QDir::Files, QDir::Name);
    std::vector<double> depth;
    for (const QString& f : files) {
        const QImage img(base.path() + QLatin1Char('/') + f);
        if (img.isNull()) {
            *error = QStringLiteral("unreadable page image ") + f;
            return {};
        }
        int last = 0;
        for (int y = 0; y < img.height() * 9 / 10; ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qGray(img.pixel(x, y)) < 200) {
                    last = y;
                    break;
                }
        depth.push_back(double(last) / img.height());
    }
    return depth;
}

bool localeInstalled(const char* name) {
    QProcess p;
    p.start(QStringLiteral("locale"), {QStringLiteral("-a")});
    p.waitForFinished();
    const QString all = QString::fromLatin1(p.readAllStandardOutput()).toLower();
    return all.contains(QString::fromLatin1(name).toLower().remove(QLatin1Char('-')));
}

}  // namespace

TEST_F(PageLayout, EveryJobKindInBothLanguagesAndLocales) {
    if (!localeInstalled("ru_RU.utf8")) GTEST_SKIP() << "ru_RU.UTF-8 is not generated (scripts/setup.sh)";
    const char* kinds[] = {"chrom",  "method",   "grad", "noise", "statist", "rtl",
                           "packet", "protocol", "shod", "peak",  "passport"};
    const char* locales[] = {"ru_RU.UTF-8", "C"};
    for (const char* kind : kinds)
        for (int lang : {1, 2})
            for (const char* locale : locales) {
                const QString name = QStringLiteral("%1-%2-%3").arg(kind).arg(lang).arg(
                    QString::fromLatin1(locale).left(2));
                SCOPED_TRACE(name.toStdString());
                const QString pdf = path(name + ".pdf");
                const QString failed = print(QString::fromLatin1(kind), lang, locale, pdf);
                ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
                QString error;
                const std::vector<PdfPage> pages = readWords(pdf, &error);
                ASSERT_TRUE(error.isEmpty()) << error.toStdString();
                ASSERT_FALSE(pages.empty());
                for (size_t i = 0; i < pages.size(); ++i) {
                    const QStringList faults = pageFaults(pages[i]);
                    EXPECT_TRUE(faults.isEmpty())
                        << "page " << i + 1 << ": " << faults.join("\n").toStdString();
                    for (const Word& w : pages[i].words) {
                        const QChar s = decimalSeparatorOf(w.text);
                        if (s.isNull()) continue;
                        // The separator is the locale's: a comma under Russian, a point under C.
                        EXPECT_EQ(s, QLatin1Char(locale[0] == 'r' ? ',' : '.'))
                            << "page " << i + 1 << ": " << w.text.toStdString();
                    }
                }
            }
}

// The gasoline protocol with the long texts labs type into its window: the memos that wrap push
// the captions under them instead of printing over them.
TEST_F(PageLayout, GasolineProtocolWithLongTexts) {
    if (!localeInstalled("ru_RU.utf8")) GTEST_SKIP() << "ru_RU.UTF-8 is not generated (scripts/setup.sh)";
    for (int lang : {1, 2})
        for (const char* locale : {"ru_RU.UTF-8", "C"}) {
            SCOPED_TRACE(std::to_string(lang) + locale);
            storeLongProtocolTexts(lang);
            const QString pdf = path(QStringLiteral("protocol-long-%1-%2.pdf").arg(lang).arg(locale[0]));
            const QString failed = print(QStringLiteral("protocol"), lang, locale, pdf);
            ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
            const QString all = pageWordsWithoutFaults(pdf);
            EXPECT_TRUE(all.contains(QStringLiteral("Мозырский"))) << all.toStdString();
            EXPECT_TRUE(all.contains(QStringLiteral("РВС-5000"))) << all.toStdString();
        }
}

// The chromatogram and method jobs with the texts labs type (a method path of 259 characters
// without a blank, names of 60 to 150 characters) and a first-column program of all 34 steps:
// nothing runs past the paper or prints over its neighbour, and the last step of the program
// prints whole.
TEST_F(PageLayout, ChromAndMethodWithLongTextsAndFullProgram) {
    if (!localeInstalled("ru_RU.utf8")) GTEST_SKIP() << "ru_RU.UTF-8 is not generated (scripts/setup.sh)";
    for (const char* kind : {"chrom", "method"})
        for (int lang : {1, 2})
            for (const char* locale : {"ru_RU.UTF-8", "C"}) {
                const QString name = QStringLiteral("%1-long-%2-%3").arg(kind).arg(lang).arg(locale[0]);
                SCOPED_TRACE(name.toStdString());
                const QString pdf = path(name + ".pdf");
                const QString failed = print(QString::fromLatin1(kind), lang, locale, pdf,
                                             {QStringLiteral("--long-texts")});
                ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
                const QString all = pageWordsWithoutFaults(pdf);
                // The texts were staged and printed (a long word may wrap, so a piece of each).
                EXPECT_TRUE(all.contains(QStringLiteral("FID_TCD"))) << all.toStdString();
                if (QLatin1String(kind) == QLatin1String("chrom")) {
                    EXPECT_TRUE(all.contains(QStringLiteral("ГФУ-2"))) << all.toStdString();
                }
                // The program's last step: 370 degrees held 15.5 minutes, in the locale's style.
                const QString hold = locale[0] == 'r' ? QStringLiteral("15,5") : QStringLiteral("15.5");
                EXPECT_TRUE(all.contains(QStringLiteral("370"))) << all.toStdString();
                EXPECT_TRUE(all.contains(hold)) << all.toStdString();
            }
}

// Calibration graphs and RTL curves print at a printer's resolution: every picture of the PDF is
// stored losslessly and has at least 300 pixels an inch where it is printed.
TEST_F(PageLayout, GraphPicturesAtPrintResolution) {
    for (const char* kind : {"method", "rtl"}) {
        SCOPED_TRACE(kind);
        const QString pdf = path(QStringLiteral("%1-pictures.pdf").arg(QString::fromLatin1(kind)));
        const QString failed = print(QString::fromLatin1(kind), 2, "C", pdf);
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
        QString error;
        const std::vector<PdfImage> images = listImages(pdf, &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        ASSERT_FALSE(images.empty());
        for (const PdfImage& im : images) {
            EXPECT_NE(im.encoding, QStringLiteral("jpeg"));
            EXPECT_GE(im.xPpi, 300);
            EXPECT_GE(im.yPpi, 300);
        }
    }
}

// The method report's pages are filled: kept blocks (a calibration's values) move whole, but a
// calibration's graph is free to start the next page, so no page but the last stays a third
// empty; and the report does not end on an empty page.
TEST_F(PageLayout, MethodReportPagesAreFilled) {
    for (int lang : {1, 2}) {
        SCOPED_TRACE(lang);
        const QString pdf = path(QStringLiteral("method-filled-%1.pdf").arg(lang));
        const QString failed = print(QStringLiteral("method"), lang, "C", pdf);
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
        QString error;
        const std::vector<double> depth =
            inkedDepth(pdf, path(QStringLiteral("method-filled-%1").arg(lang)), &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        ASSERT_GT(depth.size(), 10u);  // every component with its calibration
        for (size_t i = 0; i + 1 < depth.size(); ++i)
            EXPECT_GT(depth[i], 2.0 / 3) << "page " << i + 1;
        EXPECT_GT(depth.back(), 0.1) << "the last page has only its header";
    }
}

// Simple (dot-matrix) printing of the statistics: black on white without styles, yet every
// header and value whole (nothing over its neighbour, nothing past the paper) and one font size
// for the cells of a column: neighbouring numbers of one column print equally high.
TEST_F(PageLayout, StatisticsSimplePrinting) {
    if (!localeInstalled("ru_RU.utf8")) GTEST_SKIP() << "ru_RU.UTF-8 is not generated (scripts/setup.sh)";
    const QString block = path(QStringLiteral("statist.bin"));
    QProcess synth;
    synth.start(HOST_PATH, {QStringLiteral("synth"), QStringLiteral("--job"), QStringLiteral("statist"),
                            QStringLiteral("--out"), block});
    ASSERT_TRUE(synth.waitForFinished(60000) && synth.exitCode() == 0);
    QFile f(block);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    const int simpleAt = 2468;  // bPrintSimple of the statistics print block
    ASSERT_GT(bytes.size(), simpleAt);
    bytes[simpleAt] = 1;
    f.seek(0);
    f.write(bytes);
    f.close();
    for (int lang : {1, 2})
        for (const char* locale : {"ru_RU.UTF-8", "C"}) {
            SCOPED_TRACE(std::to_string(lang) + locale);
            const QString pdf = path(QStringLiteral("simple-%1-%2.pdf").arg(lang).arg(locale[0]));
            const QString failed = print(QStringLiteral("statist"), lang, locale, pdf, {block});
            ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
            QString error;
            const std::vector<PdfPage> pages = readWords(pdf, &error);
            ASSERT_TRUE(error.isEmpty()) << error.toStdString();
            ASSERT_FALSE(pages.empty());
            for (const PdfPage& pg : pages) {
                const QStringList faults = pageFaults(pg);
                EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
                static const QRegularExpression number(
                    QStringLiteral("^[-+]?\\d+([.,]\\d+)?([eE][-+]?\\d+)?$"));
                for (const Word& a : pg.words)
                    for (const Word& b : pg.words) {
                        if (&a == &b || !number.match(a.text).hasMatch() ||
                            !number.match(b.text).hasMatch())
                            continue;
                        const double ha = a.y1 - a.y0, hb = b.y1 - b.y0;
                        const bool sameColumn = std::min(a.x1, b.x1) - std::max(a.x0, b.x0) > 0;
                        const bool nextRow = b.y0 > a.y0 && b.y0 - a.y1 < 0.6 * std::max(ha, hb);
                        if (sameColumn && nextRow) {
                            EXPECT_NEAR(ha, hb, 0.1 * std::max(ha, hb))
                                << a.text.toStdString() << " over " << b.text.toStdString();
                        }
                    }
            }
        }
}
