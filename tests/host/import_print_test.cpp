// An instrument's AIA export to a signed report: import, process, then print into a PDF and
// export the LIMS document, as the README shows.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonArray>
#include <QRegularExpression>

#include "staged_job.h"

namespace {

class ImportPrint : public StagedJob {};

TEST_F(ImportPrint, ImportedRunPrintsAndExportsLims) {
    const QJsonObject spec{
        {"out", path("run.cdf")},
        {"points", 8400},
        {"interval", 0.1},
        {"baseline", 2.0},
        {"noise", 0.001},
        {"sample", "Boiler gas 7"},
        {"operator", "K. Ivanova"},
        {"peaks", QJsonArray{QJsonObject{{"rt", 120}, {"sigma", 2}, {"area", 50}, {"name", "Methane"}},
                             QJsonObject{{"rt", 300}, {"sigma", 3}, {"area", 200}, {"name", "Ethane"}},
                             QJsonObject{{"rt", 700}, {"sigma", 5}, {"area", 400}, {"name", "Propane"}}}},
        {"peak_table", true}};
    Ran r = run("/usr/bin/python3",
                {AIA_WRITER, QString::fromUtf8(QJsonDocument(spec).toJson(QJsonDocument::Compact))});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    r = run(HOST_PATH, {"import", path("run.cdf"), "--out", path("run.chr")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    r = run(HOST_PATH, {"process", path("run.chr"), "--in-place"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();

    language(2);
    r = run(HOST_PATH, {"print", path("run.chr"), "--pdf", path("run.pdf")});
    ASSERT_EQ(r.exitCode, 0) << (r.out + r.err).toStdString();
    const Ran t = run("pdftotext", {"-layout", path("run.pdf"), "-"});
    ASSERT_EQ(t.exitCode, 0) << t.err.toStdString();
    EXPECT_TRUE(t.out.contains("Boiler gas 7")) << t.out.toStdString();
    EXPECT_TRUE(t.out.contains("K. Ivanova")) << t.out.toStdString();
    // Each named peak in the peak table: retention time (min), detector, name, height (mV) and
    // area (50, 200 and 400 mV x s are 0.833, 3.333 and 6.667 mV x min).
    for (const char* row : {R"(2[.,]000\s+FID\s+Methane\s+9[.,]97\d\s+0[.,]83\d)",
                            R"(5[.,]000\s+FID\s+Ethane\s+26[.,]59\d\s+3[.,]33\d)",
                            R"(11[.,]667\s+FID\s+Propane\s+31[.,]91\d\s+6[.,]6[67]\d)"})
        EXPECT_TRUE(t.out.contains(QRegularExpression(row))) << row << "\n" << t.out.toStdString();

    r = run(HOST_PATH, {"print", path("run.chr"), "--export-type", "14", "--to", path("run.xml")});
    ASSERT_EQ(r.exitCode, 0) << (r.out + r.err).toStdString();
    QFile xml(path("run.xml"));
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    const QString doc = QString::fromUtf8(xml.readAll());
    for (const char* name : {"Methane", "Ethane", "Propane", "Boiler gas 7"})
        EXPECT_TRUE(doc.contains(name)) << name;
}

}  // namespace
