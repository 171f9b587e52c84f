// The XML definition format: lossless round trip and clear errors.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

#include "TestSupport.h"

using namespace tiberlan::engine;

namespace {

// Fixture whose only work is calling enginetest::ensureApp() before every test in this file, so
// each TEST_F starts from the same setup.
class Xml : public ::testing::Test {
  protected:
    void SetUp() override { enginetest::ensureApp(); }
};

// A definition touching every property the format stores, built in code.
std::unique_ptr<Definition> richDefinition() {
    // Nearly every field here is set away from what a fresh object would likely hold, so a
    // property the writer drops or the reader ignores changes the second save in
    // RoundTripIsLossless.
    auto d = std::make_unique<Definition>();
    d->name = QStringLiteral("Rich");
    // The description mixes Cyrillic with <, & and a double quote, so a save that does not escape
    // markup or does not keep UTF-8 cannot reload to the same bytes.
    d->description = QStringLiteral("Описание <&> \"quoted\"");
    d->options.caseSensitive = true;
    d->options.doublePass = true;
    d->options.previewPrint = false;
    // The style named "Value" is referred to later only by name, through the memo's style field,
    // so the load has to keep that link as text.
    d->styles.push_back(Style{QStringLiteral("Value"),
                              FontSpec{QStringLiteral("Courier New"), 8, true}, 0xFF112233u,
                              0x80FFFFFFu, Frame{Frame::Left | Frame::Bottom, 0xFF00FF00u, 0.5}});
    Page* p = d->addPage();
    p->name = QStringLiteral("Main");
    p->orientation = Orientation::Landscape;
    p->paperCode = 0;
    // A fractional paper width checks that non-integer sizes survive the text form unrounded.
    p->paperWidth = 500.25;
    p->paperHeight = 700;
    p->marginLeft = 75;
    auto title = std::make_unique<Band>(BandKind::PageHeader);
    title->name = QStringLiteral("PH");
    title->printOnFirstPage = false;
    title->height = 30;
    p->addBand(std::move(title));
    auto data = std::make_unique<Band>(BandKind::Data);
    data->name = QStringLiteral("Rows");
    // The dataset name has two spaces in a row and Cyrillic letters, so the reader must keep
    // whitespace inside attribute values as written.
    data->dataset = QStringLiteral("Таблица  пиков_PeakDataSet");
    data->height = 20;
    data->startNewPage = true;
    // A Header band hung under its data band; the malformed-file test shows a Header placed
    // straight under a Page is refused with an error naming a data band.
    auto head = std::make_unique<Band>(BandKind::Header);
    head->name = QStringLiteral("Head");
    head->reprintOnNewPage = true;
    data->addBand(std::move(head));
    auto m = std::make_unique<Memo>();
    m->name = QStringLiteral("M");
    m->left = 1.5;
    m->width = 200;
    m->height = 20;
    m->text = QStringLiteral("Line one [X]\n  indented\ttab 'q' <b>&amp;");
    m->expressionsEnabled = false;
    m->font = FontSpec{QStringLiteral("Tahoma"), 9.5, false, true, true, true};
    m->textColor = 0xFFFF0000u;
    m->fill = 0xFFEEEEEEu;
    m->frame = Frame{Frame::All, 0xFF0000FFu, 2};
    m->hAlign = HAlign::Justify;
    m->vAlign = VAlign::Bottom;
    m->wordWrap = false;
    m->stretch = true;
    m->format = DisplayFormat{DisplayFormat::Kind::Number, QStringLiteral("#0.###")};
    m->highlight.condition = QStringLiteral("<Line> mod 2 = 0");
    m->highlight.setFont = true;
    m->highlight.font.bold = true;
    m->highlight.fill = 0xFFCCCCCCu;
    m->style = QStringLiteral("Value");
    m->printable = false;
    data->add(std::move(m));
    auto pic = std::make_unique<Picture>();
    pic->name = QStringLiteral("Pic");
    QImage img(3, 2, QImage::Format_RGB32);
    img.fill(Qt::red);
    pic->setImage(img);
    pic->width = 30;
    pic->height = 20;
    pic->keepAspect = false;
    pic->source = QRectF(1, 0, 2, 2);
    data->add(std::move(pic));
    auto line = std::make_unique<LineObject>();
    line->name = QStringLiteral("L");
    line->width = 100;
    // A negative height on a line object must be stored and read back as is.
    line->height = -5;
    line->lineWidth = 2;
    data->add(std::move(line));
    auto shape = std::make_unique<Shape>();
    shape->form = Shape::Form::Ellipse;
    shape->fill = 0xFF00FF00u;
    data->add(std::move(shape));
    auto sub = std::make_unique<Subreport>();
    sub->name = QStringLiteral("Sub");
    sub->page = QStringLiteral("Second");
    data->add(std::move(sub));
    p->addBand(std::move(data));
    // The vertical band's memo names the data band "Rows" through cellOf, another link kept only
    // by name.
    auto vert = std::make_unique<Band>(BandKind::VerticalData);
    vert->name = QStringLiteral("V");
    auto cell = std::make_unique<Memo>();
    cell->cellOf = QStringLiteral("Rows");
    vert->add(std::move(cell));
    p->addBand(std::move(vert));
    d->addPage()->name = QStringLiteral("Second");
    return d;
}

}  // namespace

// Saves a, loads the bytes into b and saves again: byte-equal output proves nothing is lost and
// that attribute order and number formatting are stable; the spot checks after it catch faults
// that the writer and reader share.
TEST_F(Xml, RoundTripIsLossless) {
    Report a;
    a.setDefinition(richDefinition());
    const QByteArray first = a.saveToData();
    Report b;
    QString err;
    ASSERT_TRUE(b.loadFromData(first, &err)) << qPrintable(err);
    EXPECT_EQ(b.saveToData(), first);
    const Memo* m = b.findObject(QStringLiteral("M"))->asMemo();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->text, QStringLiteral("Line one [X]\n  indented\ttab 'q' <b>&amp;"));
    EXPECT_EQ(m->highlight, a.findObject(QStringLiteral("M"))->asMemo()->highlight);
    EXPECT_EQ(b.definition().options, a.definition().options);
    const Picture* pic = b.findObject(QStringLiteral("Pic"))->asPicture();
    ASSERT_TRUE(pic && pic->hasImage());
    EXPECT_EQ(pic->image()->pixelColor(2, 1), QColor(Qt::red));
    EXPECT_EQ(pic->source, QRectF(1, 0, 2, 2));
    // Landscape was set only on Main, the first page added.
    EXPECT_EQ(b.page(1)->orientation, Orientation::Landscape);
    EXPECT_EQ(b.definition().printablePages().size(), 1u);
}

// Saves the example table definition to a temporary file and loads it back; both reports then get
// the same text and dataset, so any difference in their prepared output comes from the save and
// load.
TEST_F(Xml, SavedAndLoadedDefinitionPreparesIdentically) {
    Report a;
    ASSERT_TRUE(a.loadFromFile(QStringLiteral(ENGINE_EXAMPLE_TABLE)));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("copy.fr3"));
    ASSERT_TRUE(a.saveToFile(path));
    Report b;
    ASSERT_TRUE(b.loadFromFile(path));
    for (Report* r : {&a, &b}) {
        r->setText(QStringLiteral("Title"), QStringLiteral("T"));
        r->registerDataset(QStringLiteral("Rows"), 80);
        ASSERT_TRUE(r->prepare().ok);
    }
    // Checking the page count first fails with a short message before the byte comparison.
    ASSERT_EQ(a.prepared().pageCount(), b.prepared().pageCount());
    QByteArray pa, pb;
    QBuffer ba(&pa), bb(&pb);
    ba.open(QIODevice::WriteOnly);
    bb.open(QIODevice::WriteOnly);
    // Dates differ by the clock only if the test crosses a second; compare without page headers.
    for (Report* r : {&a, &b})
        r->findObject(QStringLiteral("PageHeaderMemo"))->asMemo()->text = QStringLiteral("fixed");
    // Preparing again is needed because the header text changed after the first prepare.
    ASSERT_TRUE(a.prepare().ok);
    ASSERT_TRUE(b.prepare().ok);
    ASSERT_TRUE(a.prepared().save(ba));
    ASSERT_TRUE(b.prepared().save(bb));
    EXPECT_EQ(pa, pb);
}

TEST_F(Xml, MalformedFileNamesLineAndKeepsDefinition) {
    struct Case {
        const char* xml;
        int line;
        const char* problem;
    } cases[] = {
        {"<Report version=\"1\">\n<Page name=\"P\">\n<Band kind=\"Data\">\n</Page>\n</Report>", 4,
         "mismatch"},
        {"<Report version=\"1\">\n<Page>\n<Band kind=\"Sideways\"/>\n</Page></Report>", 3,
         "Sideways"},
        {"<Report version=\"1\">\n<Page>\n<Band kind=\"Data\">\n<Memo width=\"abc\"/>", 4, "width"},
        {"<Report version=\"9\"/>", 1, "version"},
        {"<NotAReport/>", 1, "Report"},
        {"<Report version=\"1\">\n<Page>\n<Band kind=\"Data\">\n<Memo color=\"red\"/>", 4,
         "colour"},
        {"<Report version=\"1\">\n<Page>\n<Band kind=\"Header\"/>\n</Page></Report>", 3,
         "data band"},
        {"", 1, ""},
    };
    for (const auto& c : cases) {
        Report rep;
        rep.findObject(QStringLiteral("Page1"))->asPage()->marginLeft = 11;
        QString err;
        EXPECT_FALSE(rep.loadFromData(QByteArray(c.xml), &err)) << c.xml;
        EXPECT_TRUE(err.startsWith(QStringLiteral("line %1:").arg(c.line))) << qPrintable(err);
        EXPECT_TRUE(err.contains(QLatin1String(c.problem))) << qPrintable(err);
        ASSERT_NE(rep.findObject(QStringLiteral("Page1")), nullptr);
        EXPECT_EQ(rep.findObject(QStringLiteral("Page1"))->asPage()->marginLeft, 11);
    }
}

TEST_F(Xml, OversizedPictureIsRefused) {
    // A 20000-pixel-wide one-bit image makes a small PNG, so few bytes reach the reader; the test
    // expects the refusal anyway.
    QImage big(20000, 1, QImage::Format_Mono);
    big.fill(0);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    big.save(&buf, "PNG");
    const QByteArray xml = "<Report version=\"1\"><Page><Band kind=\"Data\"><Picture><Image>" +
                           png.toBase64() + "</Image></Picture></Band></Page></Report>";
    Report rep;
    QString err;
    EXPECT_FALSE(rep.loadFromData(xml, &err));
    EXPECT_TRUE(err.contains(QStringLiteral("too large"))) << qPrintable(err);
}
