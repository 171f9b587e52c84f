// The LIMS XML document of a chromatogram built in code: read back with QXmlStreamReader and
// compared line by line, validated against lims.xsd with lxml, edge cases, hostile records,
// texts, number formats and writing the file.
#include "lims/lims_xml.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <functional>
#include <limits>
#include <string>

#include "fixture.h"
#include "records/text.h"

using tiberlan::lims::ExportLimsXml;
using tiberlan::lims::LimsXmlDocument;
using tiberlan::lims::XmlAllowedText;
using tiberlan::reports::FormatSettings;
namespace rec = tiberlan::records;

namespace {

// Every expected line goes through this, so the Cyrillic literals of this UTF-8 source compare
// equal to the QStrings the reader returns.
QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The document read back: one line per element in document order, "PATH" for an element with
// children and "PATH=text" for one without; paths start below the root.
struct Read {
    // Filled only after the whole pass, so the lines read before a well-formedness error are still
    // present.
    QString error;  // empty when the document is well-formed
    // The version and encoding come from the XML declaration, and root is the name of the first
    // element.
    QString root, version, encoding;
    // A line is reserved as the bare path when its element starts, and becomes "PATH=text" at its
    // end tag only if no child element was seen.
    QStringList lines;
    // This counts attributes on every element, the root included; the documents tested here are
    // expected to carry none.
    int attributes = 0;

    // Names of the root's children, space-separated.
    QString rootChildren() const {
        // A direct child of the root has no '/' before the first '='. So "VERSION=2" yields
        // "VERSION", while "HEADER/NUMBER_OF_SAMPLE=17" is skipped. Repeats are kept, which is why
        // two detectors give "DETECTOR DETECTOR".
        QStringList names;
        for (const QString& l : lines)
            if (!l.section(u'=', 0, 0).contains(u'/')) names << l.section(u'=', 0, 0);
        return names.join(u' ');
    }
    // This counts whole-line matches only. A value that merely starts with the text does not
    // count.
    int count(const QString& line) const { return int(lines.count(line)); }
    // Whether `block` appears as consecutive lines.
    bool hasBlock(const QStringList& block) const {
        // A window of block.size() lines slides over the list. An empty block matches at i = 0, so
        // callers skip the check when the block is empty.
        for (qsizetype i = 0; i + block.size() <= lines.size(); ++i)
            if (lines.mid(i, block.size()) == block) return true;
        return false;
    }
    // Used for the absent prefixes. "DETECTOR/PEAK/WIDTH=1.5" would also match a line such as
    // "WIDTH=1.55".
    bool hasPrefix(const QString& prefix) const {
        for (const QString& l : lines)
            if (l.startsWith(prefix)) return true;
        return false;
    }
};

// The reader flattens the document in a single pass, keeping a stack of open elements that mirrors
// the nesting.
Read parse(const QByteArray& doc) {
    Read out;
    // Describes one open element: its path below the root, its text gathered so far, whether a
    // child started inside it, and the index of its line (-1 for the root, which has no line).
    struct Open {
        QString path, text;
        bool children = false;
        qsizetype line = -1;
    };
    std::vector<Open> stack;
    QXmlStreamReader r(doc);
    while (!r.atEnd()) {
        switch (r.readNext()) {
            case QXmlStreamReader::StartDocument:
                out.version = r.documentVersion().toString();
                out.encoding = r.documentEncoding().toString();
                break;
            case QXmlStreamReader::StartElement: {
                const QString name = r.name().toString();
                out.attributes += int(r.attributes().size());
                // The root is pushed with an empty path and line -1. Its children therefore get
                // bare names, and its end tag writes nothing.
                if (stack.empty()) {
                    out.root = name;
                    stack.push_back({});
                    break;
                }
                // Marking the parent here keeps its line as the bare path, even though whitespace
                // between its children was added to its text.
                stack.back().children = true;
                Open o;
                // A stack size of one means the parent is the root, so the path takes no leading
                // slash.
                o.path = stack.size() == 1 ? name : stack.back().path + u'/' + name;
                // The line index is reserved at the start tag, so lines follow document order even
                // though a leaf's text is only known at its end.
                o.line = out.lines.size();
                out.lines << o.path;
                stack.push_back(o);
                break;
            }
            case QXmlStreamReader::Characters:
                // Text can arrive in several Characters events, for example around entities like
                // &lt;. Appending joins them, so "Methane &lt;&amp;&gt;" is read as "Methane <&>".
                if (!stack.empty()) stack.back().text += r.text();
                break;
            case QXmlStreamReader::EndElement: {
                const Open o = stack.back();
                stack.pop_back();
                // An empty leaf still gets its '=', so "<CONC_NAME_3></CONC_NAME_3>" reads as
                // "HEADER/CONC_NAME_3=".
                if (o.line >= 0 && !o.children) out.lines[o.line] = o.path + u'=' + o.text;
                break;
            }
            default:
                break;
        }
    }
    // atEnd() also turns true on an error, so the loop ends there and the message is kept.
    if (r.hasError()) out.error = r.errorString();
    return out;
}

// Validates a document against lims.xsd with lxml: 0 valid, 1 invalid, other values when the
// validator could not judge. `report` receives its output.
int validate(const QByteArray& doc, QString* report = nullptr) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.xml"));
    QFile f(path);
    // A short write counts as failure too, so the validator never judges a truncated document.
    if (!f.open(QIODevice::WriteOnly) || f.write(doc) != doc.size()) return -1;
    f.close();
    QProcess p;
    // Merging stdout and stderr puts both the validator's verdict text and any Python traceback
    // into the report.
    p.setProcessChannelMode(QProcess::MergedChannels);
    // The script and schema paths come from the LIMS_VALIDATOR and LIMS_SCHEMA build macros. The
    // document is passed as a file path inside the temporary folder.
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(LIMS_VALIDATOR), QStringLiteral(LIMS_SCHEMA), path});
    // On a timeout the process is killed and reaped, so no validator outlives the test. -1 then
    // marks the verdict as unknown.
    if (!p.waitForStarted(20000) || !p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished(5000);
        return -1;
    }
    if (report) *report = QString::fromUtf8(p.readAll());
    // A crash gives -1 whatever its exit code, so only a normal exit can report 0 or 1.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Writes raw bytes, such as CP1251 text or control characters, into a fixed-size record field
// through rec::setFixedText.
void setRaw(char* field, std::size_t n, const std::string& bytes) {
    rec::setFixedText(field, n, bytes);
}
template <std::size_t N>
void setRaw(char (&field)[N], const std::string& bytes) {
    // The template takes N from the array type, so callers cannot pass a size that differs from
    // the field.
    setRaw(field, N, bytes);
}

// The fixture chromatogram with everything the document prints switched on and a few values
// that show each rule.
struct Job {
    // Each Job owns its own chromatogram from the fixture, so changes made by one case stay in
    // that Job.
    std::unique_ptr<TChromModule> ch = fixture::chromatogram();
    // Its bOutNoIdent switches the component list from identified records to every method
    // component.
    INFORM_PRINT pi = fixture::printInfo();
    FormatSettings fmt;  // '.', dd.MM.yyyy, HH:mm:ss

    Job() {
        TChromModule& c = *ch;
        INFORM_CHROM& h = c.Chrom;
        TYPE_METHOD& m = c.method;
        // iChrom_NP holds a channel's last peak index, so -1 means no peaks. Channel 0 keeps three
        // peaks (FID) and channel 1 keeps two (TCD), giving COUNT_OF_PEAKS=5.
        for (int k = 2; k < 10; ++k) h.iChrom_NP[k] = -1;  // only channels 0 and 1 have peaks
        // With these four flags set, every optional section is written: the DETECTOR, COMPONENT,
        // GROUP and ADD_CALC elements.
        m.bPrint_Peak = m.bPrint_Ident = m.bPrint_Group = m.bPrint_AddCalc = 1;
        m.bType_Calcul = 3;  // internal standard: Propane, the fixture's marked component
        // This value is printed as NUMBER_OF_CHROMATOGRAPH=3.
        h.bChrom_Num = 3;
        // The backslashes and Cyrillic letters are expected back unchanged in NAME_OF_WORK_METHOD.
        fixture::setName(h.szFileMethod, "C:\\Методы\\gas.met");
        h.iNumProba = 17;
        // 42 is printed as NUMBER_OF_ANALYS, unless bControlLIMS is set; the edge cases expect
        // "A-007" from szNumProba in that case.
        h.iNumAnalysis = 42;
        fixture::setName(h.szNumProba, "A-007");  // only with bControlLIMS
        fixture::setName(h.szProba, "Проба №5");
        fixture::setName(h.szStart_AddProc, "calc.exe");  // only with bProc_AddProc
        // This becomes CONC_NAME_2. CONC_NAME_3 and CONC_NAME_4 stay empty elements.
        fixture::setName(h.szName_Conc2, "мг/м3");
        INFORM_PEAK& p0 = c.ChromPeak[0];
        // Table peak 0 feeds two places: its own peak lines (RELATIVE_VOLUME=0.25,
        // AREA_PERCENT=12.5) and Methane's identification record (RELATIVE_VOLUME=0.25,
        // BOILING_POINT=3.5, CONCENTRATION_1=12.5).
        p0.dRelVol = 0.25;
        p0.dBpp = 3.5;
        p0.dCArea = 12.5;
        // Its peak line (TCD peak 1) gets an empty COMPONENT_NAME element. Table peak 4 is
        // expected to have no COMPONENT_NAME element at all.
        c.ChromPeak[3].iComp = 7;  // beyond the method's three components
        // Only table peak 2 gains GROUP_10=9. Every peak already carries GROUP_1=1 and GROUP_3=2
        // from the fixture.
        c.ChromPeak[2].wGroup10 = 9;
        TYPE_GROUP& heavy = c.methGROUPS[1].GroupInfo;
        // These become INDEX_START=600 and INDEX_END=700 of the group record. The times 2.5 and
        // 4.25 come from the fixture's method group.
        heavy.dGroup_IndexBeg = 600;
        heavy.dGroup_IndexEnd = 700;
        c.ChromGroup[0].dHeight = 4.5;
        c.ChromGroup[0].dArea = 45;
        // A user concentration of 0.001 is printed as CONCENTRATION_4=0.001, and with a ','
        // separator as "0,001".
        c.ChromGroup[0].dConcenUser = 0.001;
        TYPE_COMP& propane = c.methCOMPS[2].CompInfo;
        // These values only show when propane is listed as an unfound method component. They give
        // RELATIVE_VOLUME=0.75, INDEX=650, RELATIVE_WINDOW=0.05 and WINDOW_INDEX=5.
        propane.dComp_RelatV = 0.75;
        propane.dComp_Index = 650;
        propane.dVRelat_DTM = 0.05;
        propane.dIndex_DTM = 5;
        // CR LF ends a row and tab ends a cell, and cells are trimmed, so " 38,2 " becomes "38,2".
        // The final break adds no empty row, which leaves two ROW elements.
        c.CalcInfo = rec::toAnsi("Теплота сгорания\r\nQ\t 38,2 \tМДж\r\n");
        // The length goes with the text. Setting it to zero drops ADD_CALC, as the "no calculation
        // text" case shows.
        h.iLong_Calc = int(c.CalcInfo.size());
    }
    // The document is built in memory from the current record, print info and formats, so a case
    // can change the Job and then call this.
    QByteArray doc() const { return LimsXmlDocument(*ch, pi, fmt); }
    Read read() const { return parse(doc()); }
};

// Lines of one peak.
QStringList peak(int number, const char* det, const char* rt, const char* relVol,
                 const char* component, const char* height, const char* area,
                 const char* areaPercent, QStringList groups) {
    // INDEX=0, HEIGHT_PERCENT=0 and WIDTH=1.5 are the same for every fixture peak. WIDTH depends
    // on the sampling rate and is empty when fChrom_Acp is 0.
    QStringList l = {QStringLiteral("DETECTOR/PEAK"),
                     QStringLiteral("DETECTOR/PEAK/NUMBER=%1").arg(number),
                     U("DETECTOR/PEAK/DETECTOR=") + U(det),
                     U("DETECTOR/PEAK/RETENTION_TIME=") + U(rt),
                     U("DETECTOR/PEAK/RELATIVE_VOLUME=") + U(relVol),
                     U("DETECTOR/PEAK/INDEX=0")};
    // A null component omits the element, while "" writes an empty one; this matches the two TCD
    // peaks above.
    if (component) l << U("DETECTOR/PEAK/COMPONENT_NAME=") + U(component);
    l << U("DETECTOR/PEAK/HEIGHT_MV=") + U(height) << U("DETECTOR/PEAK/AREA_MV_MIN=") + U(area)
      << U("DETECTOR/PEAK/HEIGHT_PERCENT=0") << U("DETECTOR/PEAK/AREA_PERCENT=") + U(areaPercent)
      << U("DETECTOR/PEAK/WIDTH=1.5");
    // Group lines come after WIDTH, in the order given.
    for (const QString& g : groups) l << U("DETECTOR/PEAK/") + g;
    return l;
}

TEST(LimsXml, DocumentElementByElement) {
    const Job job;
    const QByteArray doc = job.doc();
    // The declaration is checked as exact bytes, because the parser would accept other quoting or
    // spacing.
    ASSERT_TRUE(doc.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"))
        << doc.left(60).data();
    const Read r = parse(doc);
    ASSERT_TRUE(r.error.isEmpty()) << qPrintable(r.error);
    EXPECT_EQ(r.root, U("TIBERLANWIN_CHROMATOGRAM"));
    EXPECT_EQ(r.version, U("1.0"));
    EXPECT_EQ(r.encoding, U("UTF-8"));
    // Without a namespace or attributes, every value sits in element text. This is what lets the
    // line list cover the whole document.
    EXPECT_FALSE(doc.contains("xmlns")) << "no namespace";
    EXPECT_EQ(r.attributes, 0);

    const QStringList groups12 = {U("GROUP_1=1"), U("GROUP_3=2")};
    QStringList expected = {
        U("VERSION=2"),
        U("HEADER"),
        U("HEADER/NUMBER_OF_CHROMATOGRAPH=3"),
        U("HEADER/TYPE_OF_CHROMATOGRAPH=") + QString::fromStdString(job.ch->GetDeviceType(false)),
        U("HEADER/NAME_OF_WORK_METHOD=C:\\Методы\\gas.met"),
        U("HEADER/NAME_OF_CHROMATOGRAPH=Chrom 'A'"),
        U("HEADER/NUMBER_OF_SAMPLE=17"),
        U("HEADER/NUMBER_OF_ANALYS=42"),
        U("HEADER/NAME_OF_SAMPLE=Проба №5"),
        U("HEADER/NAME_OF_OPERATOR=Ivanov"),
        U("HEADER/NAME_OF_ADD_CALC="),
        U("HEADER/COUNT_OF_PEAKS=5"),
        U("HEADER/COUNT_OF_IDENTIFIED_OBJECTS=2"),
        U("HEADER/COUNT_OF_GROUPS=1"),
        U("HEADER/DATE_AND_TIME_OF_RECORD=15.03.2023 12:00:00"),
        U("HEADER/CALCULATION_TYPE=Internal standart - Propane"),
        U("HEADER/NAME_OF_METHOD=Gas method"),
        U("HEADER/CONC_NAME_1=%vol"),
        U("HEADER/CONC_NAME_2=мг/м3"),
        U("HEADER/CONC_NAME_3="),
        U("HEADER/CONC_NAME_4="),
        U("DETECTOR"),
        U("DETECTOR/DETECTOR_NAME=FID")};
    // Each DETECTOR block restarts peak numbering at 1: FID has peaks 1 to 3 and TCD has peaks 1
    // and 2. PEAK_NUMBER in a component record is zero-based within the detector, so Ethane's 1 is
    // TCD's second peak, table index 3 + 1 = 4.
    expected << peak(1, "FID", "1", "0.25", "Methane", "10", "100", "12.5", groups12)
             << peak(2, "FID", "1.5", "0", "Ethane", "20", "200", "0", groups12)
             << peak(3, "FID", "2", "0", "Propane", "30", "300", "0",
                     groups12 + QStringList{U("GROUP_10=9")})
             << U("DETECTOR") << U("DETECTOR/DETECTOR_NAME=TCD")
             << peak(1, "TCD", "2.5", "0", "", "40", "400", "0", groups12)
             << peak(2, "TCD", "3", "0", nullptr, "50", "500", "0", groups12);
    for (const char* line :
         {"COMPONENT", "COMPONENT/DETECTOR=FID", "COMPONENT/NUMBER=1", "COMPONENT/NAME=Methane",
          "COMPONENT/TIME_MIN=1", "COMPONENT/RELATIVE_VOLUME=0.25", "COMPONENT/INDEX=0",
          "COMPONENT/WINDOW_MIN=0.1", "COMPONENT/WINDOW_INDEX=0", "COMPONENT/BOILING_POINT=3.5",
          "COMPONENT/CONCENTRATION_1=12.5", "COMPONENT/CONCENTRATION_2=0",
          "COMPONENT/CONCENTRATION_3=0", "COMPONENT/CONCENTRATION_4=0", "COMPONENT/HEIGTH_MV=10",
          "COMPONENT/AREA_MV_MIN=100", "COMPONENT/PEAK_NUMBER=0",
          // identification 2: channel 1 (TCD), its peak 1 = peak 4 of the table
          "COMPONENT", "COMPONENT/DETECTOR=TCD", "COMPONENT/NUMBER=2", "COMPONENT/NAME=Ethane",
          "COMPONENT/TIME_MIN=3", "COMPONENT/RELATIVE_VOLUME=0", "COMPONENT/INDEX=0",
          "COMPONENT/WINDOW_MIN=0.1", "COMPONENT/WINDOW_INDEX=0", "COMPONENT/BOILING_POINT=0",
          "COMPONENT/CONCENTRATION_1=87.5", "COMPONENT/CONCENTRATION_2=0",
          "COMPONENT/CONCENTRATION_3=0", "COMPONENT/CONCENTRATION_4=0", "COMPONENT/HEIGTH_MV=50",
          "COMPONENT/AREA_MV_MIN=500", "COMPONENT/PEAK_NUMBER=1",
          // group record 0: method group 1 ("Heavy", 2.5 - 4.25 min) on channel 1
          "GROUP", "GROUP/NUMBER=1", "GROUP/NAME=Heavy", "GROUP/DETECTOR=TCD",
          "GROUP/CONCENTRATION_1=50", "GROUP/CONCENTRATION_2=0", "GROUP/CONCENTRATION_3=0",
          "GROUP/CONCENTRATION_4=0.001", "GROUP/HEIGTH_MV=4.5", "GROUP/AREA_MV_MIN=45",
          "GROUP/TIME_START=2.5", "GROUP/TIME_END=4.25", "GROUP/INDEX_START=600",
          "GROUP/INDEX_END=700",
          // the calculation text: a one-cell line, then three trimmed cells
          "ADD_CALC", "ADD_CALC/ROW", "ADD_CALC/ROW/COLUMN",
          "ADD_CALC/ROW/COLUMN/VALUE=Теплота сгорания", "ADD_CALC/ROW", "ADD_CALC/ROW/COLUMN",
          "ADD_CALC/ROW/COLUMN/VALUE=Q", "ADD_CALC/ROW/COLUMN", "ADD_CALC/ROW/COLUMN/VALUE=38,2",
          "ADD_CALC/ROW/COLUMN", "ADD_CALC/ROW/COLUMN/VALUE=МДж"})
        expected << U(line);
    // Comparing the whole list checks element order, nesting, count and every value at once. On
    // failure it prints what was read.
    EXPECT_EQ(r.lines, expected) << qPrintable(r.lines.join(u'\n'));

    QString report;
    // The same bytes must also satisfy lims.xsd, so the expected list and the schema cannot drift
    // apart.
    EXPECT_EQ(validate(doc, &report), 0) << qPrintable(report);
}

TEST(LimsXml, GroupWindowByIndex) {
    // Identification by retention index: the index pair is the one the group table prints.
    Job job;
    // Switching the identification type leaves the four lines the same, so both the time pair and
    // the index pair are still written.
    job.ch->method.bIdent_Type = 2;
    const Read r = job.read();
    EXPECT_TRUE(r.hasBlock({U("GROUP/TIME_START=2.5"), U("GROUP/TIME_END=4.25"),
                            U("GROUP/INDEX_START=600"), U("GROUP/INDEX_END=700")}))
        << qPrintable(r.lines.join(u'\n'));
}

// The change is applied to a fresh Job, and rootChildren is the exact space-separated order of the
// root's children.
struct EdgeCase {
    const char* name;
    std::function<void(Job&)> change;
    const char* rootChildren;
    QStringList block;   // consecutive lines that must appear
    QStringList absent;  // prefixes no line may start with
};

TEST(LimsXml, EdgeCases) {
    // Full order: two detectors, two identification records, one group record, then the
    // calculation.
    const char* all = "VERSION HEADER DETECTOR DETECTOR COMPONENT COMPONENT GROUP ADD_CALC";
    // Both peak counters are cleared. The detector blocks go, and the identification records go as
    // well, because they need main peaks.
    auto noPeaks = [](Job& j) {
        for (int k = 0; k < 10; ++k) j.ch->Chrom.iChrom_NP[k] = -1;
        for (auto& d : j.ch->Detectors) d.PeakCount = 0;
    };
    // count - 1 because iChrom_NP holds the last index. TCD starts at table index 3, so a main
    // peak of 996 is table index 999 and 997 is index 1000.
    auto tcdPeaks = [](Job& j, int count, int mainPeak) {
        j.ch->Chrom.iChrom_NP[1] = count - 1;
        j.ch->Detectors[1].PeakCount = count;
        j.ch->ChromIdent[1].iMainPeak = mainPeak;
    };
    // The record expected for an unfound method component: no TIME_MIN, zero concentrations,
    // height and area, PEAK_NUMBER=-1, and propane's own window values.
    const QStringList missingPropane = {U("COMPONENT"),
                                        U("COMPONENT/DETECTOR=TCD"),
                                        U("COMPONENT/NUMBER=3"),
                                        U("COMPONENT/NAME=Propane"),
                                        U("COMPONENT/RELATIVE_VOLUME=0.75"),
                                        U("COMPONENT/INDEX=650"),
                                        U("COMPONENT/WINDOW_MIN=0.1"),
                                        U("COMPONENT/WINDOW_INDEX=5"),
                                        U("COMPONENT/RELATIVE_WINDOW=0.05"),
                                        U("COMPONENT/BOILING_POINT=0"),
                                        U("COMPONENT/CONCENTRATION_1=0"),
                                        U("COMPONENT/CONCENTRATION_2=0"),
                                        U("COMPONENT/CONCENTRATION_3=0"),
                                        U("COMPONENT/CONCENTRATION_4=0"),
                                        U("COMPONENT/HEIGTH_MV=0"),
                                        U("COMPONENT/AREA_MV_MIN=0"),
                                        U("COMPONENT/PEAK_NUMBER=-1")};
    // Hiding both detectors keeps COUNT_OF_PEAKS=5 but drops the DETECTOR blocks, while hiding one
    // still writes both. A main peak past table index 999, negative, past its detector's peaks or
    // on a channel no detector has drops that record. A record naming no method component is still
    // written, with an empty NAME.
    const EdgeCase cases[] = {
        {"no peaks", noPeaks, "VERSION HEADER GROUP ADD_CALC", {U("HEADER/COUNT_OF_PEAKS=0")}, {}},
        {"no detector shown",
         [](Job& j) { j.ch->Detectors[0].Visible = j.ch->Detectors[1].Visible = false; },
         "VERSION HEADER COMPONENT COMPONENT GROUP ADD_CALC",
         {U("HEADER/COUNT_OF_PEAKS=5")},
         {}},
        {"peaks not printed",
         [](Job& j) { j.ch->method.bPrint_Peak = 0; },
         "VERSION HEADER COMPONENT COMPONENT GROUP ADD_CALC",
         {},
         {}},
        {"one detector shown: every detector written",
         [](Job& j) { j.ch->Detectors[1].Visible = false; },
         all,
         {U("DETECTOR"), U("DETECTOR/DETECTOR_NAME=TCD"), U("DETECTOR/PEAK")},
         {}},
        {"no identification",
         [](Job& j) { j.ch->Chrom.iChrom_Ident = -1; },
         "VERSION HEADER DETECTOR DETECTOR GROUP ADD_CALC",
         {U("HEADER/COUNT_OF_IDENTIFIED_OBJECTS=0")},
         {}},
        {"identification not printed",
         [](Job& j) { j.ch->method.bPrint_Ident = 0; },
         "VERSION HEADER DETECTOR DETECTOR GROUP ADD_CALC",
         {},
         {}},
        {"no groups",
         [](Job& j) { j.ch->Chrom.iChrom_Group = -1; },
         "VERSION HEADER DETECTOR DETECTOR COMPONENT COMPONENT ADD_CALC",
         {U("HEADER/COUNT_OF_GROUPS=0")},
         {}},
        {"group record of no method group",
         [](Job& j) { j.ch->ChromGroup[0].iNumGroup = 2; },
         "VERSION HEADER DETECTOR DETECTOR COMPONENT COMPONENT ADD_CALC",
         {U("HEADER/COUNT_OF_GROUPS=1")},
         {}},
        {"groups not printed",
         [](Job& j) { j.ch->method.bPrint_Group = 0; },
         "VERSION HEADER DETECTOR DETECTOR COMPONENT COMPONENT ADD_CALC",
         {},
         {}},
        {"no calculation text",
         [](Job& j) { j.ch->Chrom.iLong_Calc = 0; },
         "VERSION HEADER DETECTOR DETECTOR COMPONENT COMPONENT GROUP",
         {},
         {}},
        {"calculation not printed",
         [](Job& j) { j.ch->method.bPrint_AddCalc = 0; },
         "VERSION HEADER DETECTOR DETECTOR COMPONENT COMPONENT GROUP",
         {},
         {}},
        {"main peak at table index 999",
         [&](Job& j) { tcdPeaks(j, 1200, 996); },
         all,
         {U("COMPONENT/PEAK_NUMBER=996")},
         {}},
        {"main peak beyond table index 999",
         [&](Job& j) { tcdPeaks(j, 1200, 997); },
         "VERSION HEADER DETECTOR DETECTOR COMPONENT GROUP ADD_CALC",
         {},
         {U("COMPONENT/NAME=Ethane")}},
        {"main peak negative",
         [](Job& j) { j.ch->ChromIdent[1].iMainPeak = -1; },
         "VERSION HEADER DETECTOR DETECTOR COMPONENT GROUP ADD_CALC",
         {},
         {U("COMPONENT/NAME=Ethane")}},
        {"main peak past its detector's peaks",
         [](Job& j) { j.ch->ChromIdent[1].iMainPeak = 2; },
         "VERSION HEADER DETECTOR DETECTOR COMPONENT GROUP ADD_CALC",
         {},
         {U("COMPONENT/NAME=Ethane")}},
        {"main peak on a channel no detector has",
         [](Job& j) { j.ch->ChromIdent[0].bCanMain = 7; },
         "VERSION HEADER DETECTOR DETECTOR COMPONENT GROUP ADD_CALC",
         {},
         {U("COMPONENT/NAME=Methane")}},
        {"identification of no method component",
         [](Job& j) { j.ch->ChromIdent[0].iNumIdent = 2000; },
         all,
         {U("COMPONENT/NUMBER=1"), U("COMPONENT/NAME="), U("COMPONENT/TIME_MIN=1")},
         {U("COMPONENT/NAME=Methane")}},
        {"every method component: one not found",
         [](Job& j) { j.pi.bOutNoIdent = 1; },
         "VERSION HEADER DETECTOR DETECTOR COMPONENT COMPONENT COMPONENT GROUP ADD_CALC",
         missingPropane,
         {}},
        {"every method component: none identified",
         [](Job& j) {
             // With no identification at all, the three method components are still listed, none
             // with TIME_MIN, and propane's block is the same as when only it is missing.
             j.pi.bOutNoIdent = 1;
             j.ch->Chrom.iChrom_Ident = -1;
         },
         "VERSION HEADER DETECTOR DETECTOR COMPONENT COMPONENT COMPONENT GROUP ADD_CALC",
         missingPropane,
         {U("COMPONENT/TIME_MIN")}},
        {"every method component: main detector unknown",
         [](Job& j) {
             // An unknown main detector does not drop the component; it is written with an empty
             // DETECTOR.
             j.pi.bOutNoIdent = 1;
             j.ch->methCOMPS[2].CompInfo.bComp_MainD = 200;
         },
         "VERSION HEADER DETECTOR DETECTOR COMPONENT COMPONENT COMPONENT GROUP ADD_CALC",
         {U("COMPONENT"), U("COMPONENT/DETECTOR="), U("COMPONENT/NUMBER=3")},
         {}},
        {"sample number from the LIMS",
         [](Job& j) { j.ch->Chrom.bControlLIMS = 1; },
         all,
         {U("HEADER/NUMBER_OF_ANALYS=A-007")},
         {}},
        {"additional calculation named",
         [](Job& j) { j.ch->Chrom.bProc_AddProc = 1; },
         all,
         {U("HEADER/NAME_OF_ADD_CALC=calc.exe")},
         {}},
        {"no sampling rate",
         [](Job& j) { j.ch->Chrom.fChrom_Acp = 0; },
         all,
         {U("DETECTOR/PEAK/WIDTH=")},
         {U("DETECTOR/PEAK/WIDTH=1.5")}},
        {"not a number",
         [](Job& j) { j.ch->ChromPeak[0].dHeight = std::numeric_limits<double>::quiet_NaN(); },
         all,
         {U("DETECTOR/PEAK/HEIGHT_MV="), U("DETECTOR/PEAK/AREA_MV_MIN=100")},
         {}},
        {"date not set",
         [](Job& j) { j.ch->Chrom.dtDateTime = std::numeric_limits<double>::infinity(); },
         all,
         {U("HEADER/DATE_AND_TIME_OF_RECORD=")},
         {}},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Job job;
        // A fresh Job per case keeps one change from leaking into the next.
        c.change(job);
        const Read r = job.read();
        ASSERT_TRUE(r.error.isEmpty()) << qPrintable(r.error);
        EXPECT_EQ(r.rootChildren(), U(c.rootChildren));
        if (!c.block.isEmpty()) {
            EXPECT_TRUE(r.hasBlock(c.block)) << qPrintable(r.lines.join(u'\n'));
        }
        // Every absent prefix is checked on its own line, so the failure message names which one
        // appeared.
        for (const QString& a : c.absent) EXPECT_FALSE(r.hasPrefix(a)) << qPrintable(a);
    }
}

TEST(LimsXml, NumberAndDateFormats) {
    Job job;
    // This changes only the separator and the date and time patterns. Integers such as
    // NUMBER_OF_SAMPLE=17 are expected unchanged.
    job.fmt.decimalSep = ',';
    job.fmt.shortDate = U("yyyy-MM-dd");
    job.fmt.longTime = U("h:mm:ss AP");
    // This small percent is expected as "1E-6": the exponent form has no fraction, so no separator
    // appears.
    job.ch->ChromPeak[1].dCArea = 1e-6;
    // This area is expected as "1,5E+20": the mantissa takes the comma and the exponent is written
    // with its sign.
    job.ch->ChromPeak[1].dArea = 1.5e20;
    const QByteArray doc = job.doc();
    const Read r = parse(doc);
    // count == 1 rejects a line that is missing and also one that is repeated.
    for (const char* line :
         {"HEADER/DATE_AND_TIME_OF_RECORD=2023-03-15 12:00:00 PM", "HEADER/NUMBER_OF_SAMPLE=17",
          "DETECTOR/PEAK/RETENTION_TIME=1,5", "DETECTOR/PEAK/AREA_MV_MIN=1,5E+20",
          "DETECTOR/PEAK/AREA_PERCENT=1E-6", "GROUP/CONCENTRATION_4=0,001", "GROUP/TIME_END=4,25"})
        EXPECT_EQ(r.count(U(line)), 1) << line;
    QString report;
    // The test expects the schema to accept the document with comma decimals and the 12-hour time
    // as well.
    EXPECT_EQ(validate(doc, &report), 0) << qPrintable(report);
}

TEST(LimsXml, CyrillicTextsAndForbiddenCharacters) {
    Job job;
    INFORM_CHROM& h = job.ch->Chrom;
    // CP1251 bytes with controls XML 1.0 does not allow inside.
    setRaw(h.szNameMan,
           rec::toAnsi("Ив") + "\x01" + rec::toAnsi("ан") + "\x1f" + rec::toAnsi("ов"));
    // The CR LF and the tab are expected to stay, while the trailing vertical tab \x0b is dropped.
    setRaw(h.szProba, rec::toAnsi("Линия 1\r\nЛиния 2\tконец") + "\x0b");
    // The form feed is expected to go. The "<&>" characters must be escaped on writing, since the
    // parser reads them back unchanged.
    setRaw(job.ch->methCOMPS[0].CompInfo.szComp_Name,
           "Me\x0c"
           "thane <&>");
    // The two-argument constructor is needed to keep the NUL byte, which a plain literal would end
    // at. NUL and ESC are expected gone, and the tab still splits "Плотность" from "0,7".
    job.ch->CalcInfo = rec::toAnsi("Плотность") + std::string("\0\x1b", 2) + "\t0,7\r\n";
    // The length includes the NUL, so the cleanup cannot rely on the text ending there.
    job.ch->Chrom.iLong_Calc = int(job.ch->CalcInfo.size());
    const QByteArray doc = job.doc();
    // This checks raw bytes: the Cyrillic must be written as UTF-8, not as CP1251 or character
    // references.
    EXPECT_TRUE(doc.contains("Иванов"));  // UTF-8 in the file
    const Read r = parse(doc);
    ASSERT_TRUE(r.error.isEmpty()) << qPrintable(r.error);
    for (const char* line :
         {"HEADER/NAME_OF_OPERATOR=Иванов",
          // a parser reads CR LF as LF; the line break and the tab stay
          "HEADER/NAME_OF_SAMPLE=Линия 1\nЛиния 2\tконец",
          "DETECTOR/PEAK/COMPONENT_NAME=Methane <&>", "COMPONENT/NAME=Methane <&>",
          "ADD_CALC/ROW/COLUMN/VALUE=Плотность", "ADD_CALC/ROW/COLUMN/VALUE=0,7"})
        EXPECT_EQ(r.count(U(line)), 1) << line;
    QString report;
    EXPECT_EQ(validate(doc, &report), 0) << qPrintable(report);
}

TEST(LimsXml, XmlAllowedCharacters) {
    struct Case {
        QString in, out;
    };
    const QChar pair[2] = {QChar(0xD83D), QChar(0xDE00)};  // U+1F600
    // Tab, CR and LF are kept. NUL and 0x1F are dropped, while 0x7F stays. U+FFFE and U+FFFF are
    // dropped, but U+FFFD stays. A full surrogate pair is kept, while lone halves are removed on
    // either side of 'a'.
    const Case cases[] = {
        {U("a\tb\r\nc"), U("a\tb\r\nc")},
        {QString(QChar(0)) + u'x' + QChar(0x1F) + u'y' + QChar(0x7F), U("xy") + QChar(0x7F)},
        {U("a") + QChar(0xFFFE) + QChar(0xFFFF) + QChar(0xFFFD), U("a") + QChar(0xFFFD)},
        {QString(pair, 2), QString(pair, 2)},
        {QString(QChar(0xD83D)) + u'a' + QChar(0xDE00), U("a")},  // lone halves
    };
    for (const Case& c : cases) EXPECT_EQ(XmlAllowedText(c.in), c.out) << qPrintable(c.out);
}

TEST(LimsXml, HostileRecordsGiveAValidDocument) {
    // Both component modes run over the same damaged record, since each walks the identification
    // and method tables differently.
    for (const bool everyComponent : {false, true}) {
        SCOPED_TRACE(everyComponent ? "every method component" : "identified components");
        Job job;
        TChromModule& c = *job.ch;
        job.pi.bOutNoIdent = everyComponent;
        // Peak, identification, group, component and detector counts are all pushed far beyond the
        // tables. The expected header counts show the caps: 4000 peaks, 1000 identifications, 600
        // groups, and ten DETECTOR blocks.
        c.Chrom.iChrom_NP[0] = 100000;
        c.Chrom.iChrom_Ident = 1500;  // more than the 1000 records held
        c.ChromIdent[1].iMainPeak = 5000;
        c.ChromIdent[2].iMainPeak = -1;
        c.ChromIdent[3].bCanMain = 9;
        c.ChromIdent[4].iNumIdent = -5;
        c.ChromIdent[5].iNumIdent = 2000;
        c.Chrom.iChrom_Group = 5000;  // more than the 600 records held
        c.ChromGroup[1].iNumGroup = 700;
        c.ChromGroup[2].iNumGroup = -1;
        c.method.iMax_Comp = 5000;
        c.method.iMax_Group = 100000;
        c.methCOMPS[2].CompInfo.bComp_MainD = 200;
        c.DetectorsCount = 25;
        c.Detectors[1].Offset = 3990;
        c.Detectors[1].PeakCount = 50;
        c.Chrom.fChrom_Acp = 0;
        // NaN, -infinity and a date of 1e300 must come out as empty values. The loop below checks
        // that no NAN or INF text reaches the document.
        c.ChromPeak[0].dHeight = std::numeric_limits<double>::quiet_NaN();
        c.ChromPeak[0].dArea = -std::numeric_limits<double>::infinity();
        // An index far past the components yields one empty COMPONENT_NAME element.
        c.ChromPeak[0].iComp = 999999;
        c.Chrom.dtDateTime = 1e300;
        // The test expects the two control bytes gone and the other two bytes to read back as
        // "?я".
        setRaw(c.Chrom.szNameChrom, std::string("\x01\x02\x98\xff", 4));
        const QByteArray doc = job.doc();
        const Read r = parse(doc);
        ASSERT_TRUE(r.error.isEmpty()) << qPrintable(r.error);
        for (const QString& l : r.lines) {
            // section(u'=', 1) takes everything after the first '=', so a value containing '=' is
            // checked whole.
            const QString value = l.section(u'=', 1);
            EXPECT_FALSE(value.contains(U("NAN")) || value.contains(U("INF"))) << qPrintable(l);
        }
        EXPECT_EQ(r.count(U("HEADER/COUNT_OF_IDENTIFIED_OBJECTS=1000")), 1);
        EXPECT_EQ(r.count(U("HEADER/COUNT_OF_GROUPS=600")), 1);
        EXPECT_EQ(r.count(U("HEADER/COUNT_OF_PEAKS=4000")), 1);
        EXPECT_EQ(r.count(U("HEADER/NAME_OF_CHROMATOGRAPH=?я")), 1);
        EXPECT_EQ(r.count(U("DETECTOR")), 10);
        EXPECT_EQ(r.count(U("DETECTOR/PEAK/COMPONENT_NAME=")), 1);
        // Records 1 to 3 have no usable main peak; 4 and 5 name no method component but are
        // written. Listing every method component, component 1 keeps its record 1, unusable.
        EXPECT_EQ(r.count(U("COMPONENT")), everyComponent ? 999 : 997);
        // Group records 1 and 2 name no method group.
        EXPECT_EQ(r.count(U("GROUP")), 598);
        QString report;
        // The report is cut to 2000 characters, because a hostile document can make the validator
        // list many errors.
        EXPECT_EQ(validate(doc, &report), 0) << qPrintable(report.left(2000));
    }
}

// Only the first occurrence changes. In the document that is the first peak, the first component
// or the header. A missing text makes the ASSERT end just this helper, so the calling case still
// runs the validator.
void replaceFirst(QByteArray& doc, const QByteArray& from, const QByteArray& to) {
    const qsizetype at = doc.indexOf(from);
    ASSERT_GE(at, 0) << from.data();
    doc.replace(at, from.size(), to);
}

TEST(LimsXml, SchemaJudgesOrderNamesAndValues) {
    // Every case edits its own copy of one valid document, so each result shows the effect of a
    // single change.
    const QByteArray good = Job().doc();
    struct Case {
        const char* name;
        std::function<void(QByteArray&)> change;
        int expected;  // 0 valid, 1 invalid
    };
    const QByteArray rt = "<RETENTION_TIME>1</RETENTION_TIME>";
    const QByteArray rv = "<RELATIVE_VOLUME>0.25</RELATIVE_VOLUME>";
    const QByteArray analys = "<NUMBER_OF_ANALYS>42</NUMBER_OF_ANALYS>";
    const Case cases[] = {
        {"as written", [](QByteArray&) {}, 0},
        {"header in the vocabulary's order",
         [&](QByteArray& d) {
             // Moving NUMBER_OF_ANALYS to just after NUMBER_OF_CHROMATOGRAPH must still be valid.
             replaceFirst(d, analys, "");
             replaceFirst(d, "</NUMBER_OF_CHROMATOGRAPH>", "</NUMBER_OF_CHROMATOGRAPH>" + analys);
         },
         0},
        {"not a number",
         [&](QByteArray& d) { replaceFirst(d, rt, "<RETENTION_TIME>NAN</RETENTION_TIME>"); }, 1},
        {"peak children out of order",
         [&](QByteArray& d) {
             // The "@@" placeholder swaps the two elements in the first peak. Without it, the
             // third replacement would find the text the second had just inserted.
             replaceFirst(d, rv, "@@");
             replaceFirst(d, rt, rv);
             replaceFirst(d, "@@", rt);
         },
         1},
        {"header child missing",
         [](QByteArray& d) { replaceFirst(d, "<NAME_OF_METHOD>Gas method</NAME_OF_METHOD>", ""); },
         1},
        {"component child twice",
         [](QByteArray& d) {
             // A duplicate PEAK_NUMBER in the first component must be rejected, so the schema
             // limits how often that child occurs.
             replaceFirst(d, "<PEAK_NUMBER>0</PEAK_NUMBER>",
                          "<PEAK_NUMBER>0</PEAK_NUMBER><PEAK_NUMBER>0</PEAK_NUMBER>");
         },
         1},
        {"unknown element",
         [](QByteArray& d) { replaceFirst(d, "<VERSION>2</VERSION>", "<VERSION>2</VERSION><X/>"); },
         1},
        {"group word zero",
         [](QByteArray& d) { replaceFirst(d, "<GROUP_1>1</GROUP_1>", "<GROUP_1>0</GROUP_1>"); }, 1},
        {"another version",
         [](QByteArray& d) { replaceFirst(d, "<VERSION>2</VERSION>", "<VERSION>3</VERSION>"); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray doc = good;
        c.change(doc);
        QString report;
        // A result of -1 here means the validator could not judge, and that fails every case, not
        // only the invalid ones.
        EXPECT_EQ(validate(doc, &report), c.expected) << qPrintable(report);
    }
}

TEST(LimsXml, FileReplacedWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.xml"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // The 5000 'x' bytes would show as a leftover tail if the file were overwritten without being
    // truncated.
    old.write(QByteArray(5000, 'x'));
    old.close();
    const Job job;
    QString error;
    ASSERT_TRUE(ExportLimsXml(*job.ch, job.pi, job.fmt, path, &error)) << qPrintable(error);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), job.doc());
    // Only run.xml may remain, so no temporary file from the write is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{U("run.xml")});
}

TEST(LimsXml, WriteFailureKeepsTheOldFile) {
    const Job job;
    QTemporaryDir dir;
    QString error;
    // A folder that does not exist.
    const QString missing = dir.filePath(QStringLiteral("no/such/folder/run.xml"));
    EXPECT_FALSE(ExportLimsXml(*job.ch, job.pi, job.fmt, missing, &error));
    // The message must begin with the target path, so a user can see which file failed.
    EXPECT_TRUE(error.startsWith(missing)) << qPrintable(error);
    EXPECT_FALSE(QFile::exists(missing));
    // An empty path must fail as well, rather than writing somewhere else.
    EXPECT_FALSE(ExportLimsXml(*job.ch, job.pi, job.fmt, QString(), &error));

    // The disk fills up while the new document is written (a file size limit holds even for
    // root): the old document stays as it was and no temporary file is left.
    const QString path = dir.filePath(QStringLiteral("run.xml"));
    const QByteArray oldBytes = "<old document/>\n";
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(oldBytes);
    old.close();
    // RLIMIT_FSIZE of 512 bytes makes any write past that size fail. This is how a full disk is
    // imitated without needing one.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // SIGXFSZ is ignored so that a write beyond the limit returns an error instead of ending the
    // test process.
    const auto previous = signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 512;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    error.clear();
    const bool written = ExportLimsXml(*job.ch, job.pi, job.fmt, path, &error);
    // The limit and the signal handler are restored before any assertion, so a failed check cannot
    // leave them set for later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);
    EXPECT_FALSE(written);
    EXPECT_FALSE(error.isEmpty());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The old bytes must be intact, so the new document may not be written over the target in
    // place.
    EXPECT_EQ(f.readAll(), oldBytes);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{U("run.xml")});
}

}  // namespace
