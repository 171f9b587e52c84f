// The designer's model: the declared properties, the command stack and the clipboard.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <functional>
#include <map>

#include "TestSupport.h"
#include "designer/Document.h"
#include "engine/Designer.h"
#include "engine/Properties.h"
#include "engine/Report.h"
#include "xml/DefinitionXml.h"

using namespace tiberlan::engine;
using tiberlan::engine::designer::Document;

namespace {

// A definition with every kind of page content, each value away from its default.
const char* const kFixture = R"(<?xml version="1.0" encoding="UTF-8"?>
<Report version="1" name="Fixture">
 <Style name="Cell" font="Tahoma" size="9" frame="all"/>
 <Page name="Main" paperCode="9" marginLeft="10mm">
  <Band kind="ReportTitle" name="Title" height="40">
   <Memo name="TitleMemo" width="300" height="30" size="14" bold="true" hAlign="center"><Text>[Title]</Text></Memo>
   <Line name="Rule" top="32" width="300" height="0" lineWidth="2"/>
  </Band>
  <Band kind="Data" name="Rows" dataset="Rows" height="20">
   <Band kind="Header" name="RowsHeader" height="18"/>
   <Memo name="Cell1" width="100" height="20" style="Cell" format="number:0.00"><Text>[Value]</Text>
    <Highlight condition="&lt;Line&gt; mod 2 = 0" fill="#f0f4ff"/></Memo>
   <Memo name="Cell2" left="100" width="100" height="20" frame="left,bottom"><Text>[Name]</Text></Memo>
   <Shape name="Box" left="200" width="40" height="20" form="ellipse" fill="#00ff00"/>
   <Picture name="Pic" left="240" width="20" height="20" frameColor="#123456"/>
   <RichText name="Rich" left="260" width="60" height="20"><Content>plain</Content></RichText>
   <Chart name="Graph" left="320" width="100" height="20" title="T"><XAxis title="x" auto="false" min="0" max="10" step="2"/></Chart>
   <Subreport name="Sub" left="420" width="20" height="20" page="Inner"/>
  </Band>
 </Page>
 <Page name="Inner"><Band kind="Data" name="InnerRows" height="10"/></Page>
</Report>
)";

// Each test gets its own Report loaded from kFixture in SetUp, so edits made in one test never
// reach another. xml() saves the whole current definition, and these saved bytes are what every
// comparison below checks.
class DesignerDocument : public ::testing::Test {
  protected:
    void SetUp() override {
        enginetest::ensureApp();
        QString err;
        // An ASSERT in SetUp stops the test before its body when the fixture fails to load; err
        // carries the loader's message into the failure output.
        ASSERT_TRUE(report.loadFromData(kFixture, &err)) << qPrintable(err);
    }
    QByteArray xml() const { return report.saveToData(); }
    Object* obj(const char* name) const { return report.findObject(QString::fromLatin1(name)); }
    Report report;
};

// Attributes of the element line holding name="..." in a saved definition.
std::map<QString, QString> attributesOf(const QByteArray& xml, const QString& name) {
    // Only works because the saver writes each element's attributes on one line. Example: the line
    // `<Memo name="Cell2" left="100" ...>` yields {name: Cell2, left: 100, ...}. With no matching
    // line the map comes back empty, which callers check.
    std::map<QString, QString> out;
    for (const QString& line : QString::fromUtf8(xml).split(QLatin1Char('\n'))) {
        // The leading space and the closing quote make the match exact: "Cell1" does not match
        // "Cell10", and an attribute such as page="Inner" does not match the name Inner.
        if (!line.contains(QStringLiteral(" name=\"%1\"").arg(name))) continue;
        // Static, so the pattern is compiled once for all calls. Each word="value" pair is
        // captured, including name itself.
        static const QRegularExpression attr(QStringLiteral("(\\w+)=\"([^\"]*)\""));
        for (auto it = attr.globalMatch(line); it.hasNext();) {
            const auto m = it.next();
            out[m.captured(1)] = m.captured(2);
        }
        // Only the first matching line is read, so the element's own line must come before any
        // later line holding the same name attribute.
        break;
    }
    return out;
}

}  // namespace

// The cases run cumulatively: each starts from the redone state the previous case left, so later
// edits act on earlier results. For example, the band removal at the end sees the footer and front
// detail band inserted above.
TEST_F(DesignerDocument, EveryEditUndoesAndRedoesToTheExactDefinition) {
    Document doc(report);
    struct Case {
        const char* what;
        std::function<void()> edit;
    };
    const std::vector<Case> cases = {
        {"memo text", [&] { doc.setProperty(obj("Cell2"), "Text", "[Name] ([Unit])"); }},
        {"font", [&] { doc.setProperty(obj("TitleMemo"), "font", "Times New Roman"); }},
        {"frame sides", [&] { doc.setProperty(obj("Cell2"), "frame", "all"); }},
        {"highlight", [&] { doc.setProperty(obj("Cell1"), "Highlight.condition", "[Value] > 2"); }},
        {"axis", [&] { doc.setProperty(obj("Graph"), "XAxis.step", "2.5"); }},
        {"paper code moves the size", [&] { doc.setProperty(obj("Main"), "paperCode", "8"); }},
        {"dataset", [&] { doc.setProperty(obj("Rows"), "dataset", "Other rows"); }},
        {"two objects at once",
         [&] { doc.setProperty({obj("Cell1"), obj("Cell2")}, "size", "11"); }},
        {"move and resize",
         [&] { doc.setGeometry({obj("Cell1"), obj("Box")}, {{5, 1, 90, 19}, {210, 2, 30, 18}}); }},
        {"insert memo", [&] { doc.insertObject(obj("Title")->asBand(), std::make_unique<Memo>()); }},
        {"insert footer",
         [&] { doc.insertBand(obj("Rows"), std::make_unique<Band>(BandKind::Footer)); }},
        {"insert detail at the front",
         [&] { doc.insertBand(obj("Rows"), std::make_unique<Band>(BandKind::Data), 0); }},
        {"bring to front", [&] { doc.bringToFront({obj("Cell1")}); }},
        {"send to back", [&] { doc.sendToBack({obj("Sub")}); }},
        {"paste", [&] {
             // The fragment mixes a memo with a header band, yet the paste still has to make
             // exactly one undo step.
             doc.paste(obj("Title")->asBand(), obj("Main")->asPage(),
                       Document::copy({obj("Cell1"), obj("RowsHeader")}));
         }},
        {"replace picture", [&] {
             // The replacement is a clone of Pic that differs only in its 4x4 red image, so the
             // saved bytes change only through the picture data.
             auto copy = obj("Pic")->clone();
             QImage img(4, 4, QImage::Format_RGB32);
             img.fill(Qt::red);
             copy->asPicture()->setImage(img);
             doc.replace(obj("Pic"), std::move(copy));
         }},
        {"remove object", [&] { doc.remove({obj("Box")}); }},
        {"remove band with its objects", [&] { doc.remove({obj("Rows"), obj("Cell1")}); }},
    };
    for (const Case& c : cases) {
        const QByteArray before = xml();
        // The stack depth is taken before each edit, because the stack keeps growing from case to
        // case.
        const int depth = doc.undoStack().count();
        c.edit();
        const QByteArray after = xml();
        EXPECT_NE(after, before) << c.what;
        EXPECT_EQ(doc.undoStack().count(), depth + 1) << c.what << ": one undo step per edit";
        // Undo must give back the exact bytes from before the edit, and redo the exact bytes after
        // it, not merely equal values.
        doc.undoStack().undo();
        EXPECT_EQ(xml(), before) << c.what;
        doc.undoStack().redo();
        EXPECT_EQ(xml(), after) << c.what;
    }
    // And all the way back.
    while (doc.undoStack().canUndo()) doc.undoStack().undo();
    // After everything is undone, the result must match a freshly loaded fixture byte for byte.
    // isModified must also be false, so the clean state is the bottom of the stack.
    Report fresh;
    ASSERT_TRUE(fresh.loadFromData(kFixture));
    EXPECT_EQ(xml(), fresh.saveToData());
    EXPECT_FALSE(doc.isModified());
}

// The saved column can differ from the typed value. "yes" becomes "true", "top,left" becomes
// "left,top", and "RIGHT" becomes "right". Lengths in mm become units of 1/96 inch: 25mm is
// 25/25.4*96 = 94.488..., and 5mm is 18.897.... A Line accepts width -40, while a memo's negative
// width is refused in the next test.
TEST_F(DesignerDocument, EditingOnePropertyChangesExactlyThatAttribute) {
    Document doc(report);
    struct Case {
        const char* object;
        const char* key;
        const char* value;
        const char* attribute;  // as saved
        const char* saved;
    } cases[] = {
        {"Cell2", "font", "Courier New", "font", "Courier New"},
        {"Cell2", "size", "12", "size", "12"},
        {"Cell2", "bold", "yes", "bold", "true"},
        {"Cell2", "color", "#ff0000", "color", "#ff0000"},
        {"Cell2", "fill", "#80102030", "fill", "#80102030"},
        {"Cell2", "frame", "top,left", "frame", "left,top"},
        {"Cell2", "frameWidth", "2", "frameWidth", "2"},
        {"Cell2", "hAlign", "RIGHT", "hAlign", "right"},
        {"Cell2", "left", "25mm", "left", "94.48818897637796"},
        {"Cell2", "format", "datetime:dd.mm.yyyy", "format", "datetime:dd.mm.yyyy"},
        {"Cell2", "stretch", "true", "stretch", "true"},
        {"Cell2", "visible", "false", "visible", "false"},
        {"Rows", "startNewPage", "true", "startNewPage", "true"},
        {"Rows", "dataset", "Peaks", "dataset", "Peaks"},
        {"Main", "orientation", "landscape", "orientation", "landscape"},
        {"Main", "marginTop", "5mm", "marginTop", "18.897637795275593"},
        {"Box", "form", "roundrect", "form", "roundrect"},
        {"Rule", "width", "-40", "width", "-40"},
        {"Sub", "page", "Main", "page", "Main"},
        {"Graph", "legend", "true", "legend", "true"},
        {"Pic", "keepAspect", "false", "keepAspect", "false"},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromLatin1(c.object);
        const QByteArray before = xml();
        QString err;
        ASSERT_TRUE(doc.setProperty(obj(c.object), c.key, QString::fromUtf8(c.value), &err))
            << c.object << "." << c.key << ": " << qPrintable(err);
        const QByteArray after = xml();
        // The edited attribute is removed from both maps, so the comparison catches any other
        // attribute of the element that was added, dropped or rewritten.
        auto a = attributesOf(before, name), b = attributesOf(after, name);
        ASSERT_FALSE(b.empty()) << c.object;
        EXPECT_EQ(b[QString::fromLatin1(c.attribute)], QString::fromUtf8(c.saved)) << c.key;
        b.erase(QString::fromLatin1(c.attribute));
        a.erase(QString::fromLatin1(c.attribute));
        EXPECT_EQ(a, b) << c.object << "." << c.key << ": other attributes of the element changed";
        // No other line changed.
        QStringList la = QString::fromUtf8(before).split(QLatin1Char('\n'));
        QStringList lb = QString::fromUtf8(after).split(QLatin1Char('\n'));
        // Equal line counts are needed before the line-by-line comparison. An edit that adds or
        // removes an element line fails here.
        ASSERT_EQ(la.size(), lb.size()) << c.key;
        int changed = 0;
        for (int i = 0; i < la.size(); ++i) changed += la[i] != lb[i];
        EXPECT_EQ(changed, 1) << c.object << "." << c.key;
        // Undo after each case means every case starts again from the fixture, so the before
        // snapshot is always the fixture's bytes.
        doc.undoStack().undo();
    }
}

// A refused value must return false with an explanation, push no undo step and leave the
// definition unchanged.
TEST_F(DesignerDocument, BadValuesAreRefusedAndLeaveNoStep) {
    Document doc(report);
    const QByteArray before = xml();
    struct Case {
        const char* object;
        const char* key;
        const char* value;
        const char* message;
    } cases[] = {
        {"Cell1", "width", "-5", "negative size"},
        {"Cell1", "width", "wide", "is not a length"},
        {"Cell1", "color", "red", "is not a colour"},
        {"Cell1", "format", "money:0", "unknown kind"},
        {"Main", "marginLeft", "200mm", "margins"},
        {"Sub", "page", "", "without a page"},
        {"Cell1", "nosuch", "1", ""},
    };
    for (const auto& c : cases) {
        QString err;
        EXPECT_FALSE(doc.setProperty(obj(c.object), c.key, c.value, &err)) << c.key;
        // An empty message in a case accepts any error text, as for the unknown key "nosuch".
        // Otherwise the text must contain the given fragment.
        EXPECT_TRUE(err.contains(QLatin1String(c.message)) || !*c.message) << qPrintable(err);
    }
    EXPECT_EQ(doc.undoStack().count(), 0);
    EXPECT_EQ(xml(), before);
}

// Uses the declarations directly, without a Document, so no undo steps are made.
TEST_F(DesignerDocument, EveryDeclaredPropertyReadsBackWhatItWrites) {
    // get -> set -> get is stable for every declared property of every object in the fixture.
    for (Object* o : report.definition().allObjects()) {
        for (const PropertyDecl& d : propertiesOf(o->kind())) {
            const QString v = d.get(*o);
            QString err;
            EXPECT_TRUE(d.set(*o, v, &err)) << qPrintable(o->name) << "." << qPrintable(d.key())
                                            << " = " << qPrintable(v) << ": " << qPrintable(err);
            EXPECT_EQ(d.get(*o), v) << qPrintable(d.key());
        }
    }
    Report fresh;
    ASSERT_TRUE(fresh.loadFromData(kFixture));
    // Comparing with a fresh load shows that writing back the read values is lossless down to the
    // saved bytes, not only in what get returns.
    EXPECT_EQ(xml(), fresh.saveToData());
}

TEST_F(DesignerDocument, ClipboardRoundTripsWithinAndBetweenReports) {
    Document doc(report);
    // copy is static and returns the fragment as bytes. It is pasted both into another report and
    // into this one.
    const QByteArray copied = Document::copy({obj("Cell1"), obj("Graph"), obj("RowsHeader")});

    // Into another report: the same objects, names kept where free.
    Report other;
    Document otherDoc(other);
    Page* page = other.page(1);
    Band* band = page->addBand(std::make_unique<Band>(BandKind::Data));
    band->name = QStringLiteral("Target");
    // The three objects come back in fragment order. Cell1 keeps its name because the other report
    // has no object called that.
    auto pasted = otherDoc.paste(band, page, copied);
    ASSERT_EQ(pasted.size(), 3u);
    EXPECT_EQ(pasted[0]->name, QStringLiteral("Cell1"));
    // Copying the pasted objects again gives the same fragment as the originals, so a round trip
    // between reports loses nothing.
    EXPECT_EQ(Document::copy({pasted[0], pasted[1]}),
              Document::copy({obj("Cell1"), obj("Graph")}));
    // A header band in a fragment is not placed as an object. It becomes the header of the data
    // band it is pasted into.
    EXPECT_EQ(band->header(), pasted[2]) << "a header goes into the data band";

    // Within the report: copies get free names, everything else is equal.
    auto again = doc.paste(obj("Rows")->asBand(), obj("Main")->asPage(),
                           Document::copy({obj("Cell1")}));
    ASSERT_EQ(again.size(), 1u);
    // Cell1 is already taken in this report, so the copy gets the free name "Memo1". Renaming it
    // back shows the name was the only difference.
    EXPECT_EQ(again[0]->name, QStringLiteral("Memo1"));
    again[0]->name = QStringLiteral("Cell1");
    EXPECT_EQ(Document::copy({again[0]}), Document::copy({obj("Cell1")}));

    // Not a fragment: nothing pasted, a message.
    QString err;
    // A complete Report document is not a fragment. The paste returns nothing and sets err, even
    // with a null page.
    EXPECT_TRUE(doc.paste(obj("Rows")->asBand(), nullptr, "<Report version=\"1\"/>", &err).empty());
    EXPECT_FALSE(err.isEmpty());
}

// Design-time samples: an unregistered dataset gets the rows asked for, every cell of a table
// follows its row and column, the program's own values and handlers stay, and texts outside
// tables get their sample once.
TEST(DesignSamples, TablesGetRowsAndCellsFollowRowAndColumn) {
    enginetest::ensureApp();
    Report r;
    ASSERT_TRUE(enginetest::load(r, R"(<?xml version="1.0" encoding="UTF-8"?>
<Report version="1" name="Samples">
 <Page name="Main">
  <Band kind="ReportTitle" name="Title" height="30">
   <Memo name="T" width="200" height="20"><Text>[Lab] [Set] [PAGE#]</Text></Memo>
  </Band>
  <Band kind="Data" name="Rows" dataset="RowSet" height="20">
   <Memo name="N" width="40" height="20"><Text>[Name]</Text></Memo>
  </Band>
  <Band kind="VerticalData" name="Cols" dataset="ColSet" width="60">
   <Memo name="V" cell="Rows" width="60" height="20"><Text>[Cell]</Text></Memo>
  </Band>
 </Page>
</Report>
)"));
    r.setText(QStringLiteral("Set"), QStringLiteral("by the program"));
    int programMoves = 0;
    // The program registers ColSet with 3 rows and a handler, and sets the text Set, before the
    // samples are registered. These checks show that the samples override none of them.
    r.registerDataset(QStringLiteral("ColSet"), 3).onNext = [&](UserDataset&) { ++programMoves; };
    DesignSamples samples;
    // rowsOf answers 4 for RowSet and 1 for anything else. value formats each sample as
    // "name:row,column".
    samples.rowsOf = [](const QString& name) { return name == QLatin1String("RowSet") ? 4 : 1; };
    samples.value = [](const QString& v, int row, int column) {
        return Value(QStringLiteral("%1:%2,%3").arg(v).arg(row).arg(column));
    };
    registerDesignSamples(r, samples);

    ASSERT_NE(r.dataset(QStringLiteral("RowSet")), nullptr);
    // RowSet was not registered, so it takes 4 from rowsOf. ColSet keeps its 3 even though rowsOf
    // would answer 1 for it.
    EXPECT_EQ(r.dataset(QStringLiteral("RowSet"))->rangeEndCount(), 4);
    EXPECT_EQ(r.dataset(QStringLiteral("ColSet"))->rangeEndCount(), 3) << "the program's count stays";
    EXPECT_EQ(r.variable(QStringLiteral("Set")).toText(), QStringLiteral("by the program"));
    // Lab is used only outside tables, so it gets its sample once, at row 0 and column 0.
    EXPECT_EQ(r.variable(QStringLiteral("Lab")).toText(), QStringLiteral("Lab:0,0"));
    EXPECT_TRUE(r.variable(QStringLiteral("PAGE#")).toText().isEmpty()) << "the engine answers it";

    UserDataset* rows = r.dataset(QStringLiteral("RowSet"));
    UserDataset* cols = r.dataset(QStringLiteral("ColSet"));
    // After first() and two next() calls the rows sit at index 2, and the columns at index 1.
    // Name, in the data band, follows only the row, giving "Name:2,0". Cell, in the Rows-by-Cols
    // cell, follows both, giving "Cell:2,1".
    rows->first();
    rows->next();
    rows->next();
    cols->first();
    cols->next();
    EXPECT_EQ(r.variable(QStringLiteral("Name")).toText(), QStringLiteral("Name:2,0"));
    EXPECT_EQ(r.variable(QStringLiteral("Cell")).toText(), QStringLiteral("Cell:2,1"));
    // The handler counted exactly one move across cols->first() and cols->next(), so it was kept
    // alongside the sample values.
    EXPECT_EQ(programMoves, 1) << "the program's handler still runs";

    // The preview prints a filled table: 4 rows of names, 12 cells.
    ASSERT_TRUE(r.prepare().ok);
    // The prepared report must hold all 4 names and all 4 x 3 = 12 cell samples, so the preview
    // really iterates both sample datasets.
    const QString texts = enginetest::allTexts(r.prepared());
    for (int row = 0; row < 4; ++row) {
        EXPECT_TRUE(texts.contains(QStringLiteral("Name:%1,0").arg(row))) << qPrintable(texts);
        for (int col = 0; col < 3; ++col)
            EXPECT_TRUE(texts.contains(QStringLiteral("Cell:%1,%2").arg(row).arg(col))) << row << col;
    }
}
