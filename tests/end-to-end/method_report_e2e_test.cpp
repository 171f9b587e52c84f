// The method report end to end: the host stages its demo method job (30 calibrated components,
// five groups, programs and events on two detectors) and TiberlanPrint prints it into a PDF file;
// the PDF's text shows the passport, the components and groups with their calibrations, the
// temperature and pressure programs and the events, in Russian and English, and every
// calibrated component and group brings its graph.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <cstdio>

#include "staged_job.h"

namespace {

class MethodReportJob : public StagedJob {
  protected:
    void SetUp() override {
        StagedJob::SetUp();
        // To look at the PDFs: METHOD_REPORT_KEEP=1 keeps the folder and names it.
        if (qEnvironmentVariableIsSet("METHOD_REPORT_KEEP")) {
            dir.setAutoRemove(false);
            std::printf("output kept in %s\n", qPrintable(dir.path()));
        }
    }

    // Pictures placed in the PDF, from pdfimages' list (two heading lines, then one per image).
    int imageCount(const QString& pdf) {
        const Ran r = run("pdfimages", {"-list", pdf});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
        return int(lines.size()) - 2;
    }
};

int matches(const QString& text, const QString& pattern) {
    const QRegularExpression re(pattern, QRegularExpression::MultilineOption);
    EXPECT_TRUE(re.isValid()) << pattern.toStdString();
    int n = 0;
    for (auto it = re.globalMatch(text); it.hasNext(); it.next()) ++n;
    return n;
}

// Lines every language shows: a program step, an event, a component header and its retention
// time, a group header and its window. Captions differ by language; values do not.
struct Expect {
    const char* what;
    const char* ru;
    const char* en;
};
const Expect kLines[] = {
    {"file name", R"(Имя файла метода\s+refgas_c1c9\.met)",
     R"(Method file name\s+refgas_c1c9\.met)"},
    {"component count", R"(^Компонентов\s+30\s*$)", R"(^Components\s+30\s*$)"},
    {"column program step 5", R"(^\s+5\s+160\s+2\s+20\s*$)", R"(^\s+5\s+160\s+2\s+20\s*$)"},
    {"pressure program step 1", R"(^\s+1\s+1\.2\s+4\s+0\.1\s*$)", R"(^\s+1\s+1\.2\s+4\s+0\.1\s*$)"},
    {"FID event 4", R"(^\s+4\s+12\.3\s+0\s+Установить базовую линию\s*$)",
     R"(^\s+4\s+12\.3\s+0\s+Change baseline\s*$)"},
    {"TCD event 2", R"(^\s+2\s+1\.5\s+0\.2\s+Наездник\s*$)", R"(^\s+2\s+1\.5\s+0\.2\s+Rider\s*$)"},
    {"component 6", R"(^Компонент\s+№\s+6\s+Метан\s*$)", R"(^Component\s+No\.\s+6\s+Метан\s*$)"},
    {"component 30", R"(^Компонент\s+№\s+30\s+н-Нонан\s*$)",
     R"(^Component\s+No\.\s+30\s+н-Нонан\s*$)"},
    {"retention time of component 30",
     R"(Время удерживания,мин\s+17\.94\s+Окно времени,мин\s+0\.08)",
     R"(Retention time, min\s+17\.94\s+Time window, min\s+0\.08)"},
    {"group 3", R"(^Группа\s+№\s+3\s+Углеводороды C3-C4\s*$)",
     R"(^Group\s+No\.\s+3\s+Углеводороды C3-C4\s*$)"},
    {"group window", R"(\s3\.2 - 7\.1\s*$)", R"(\s3\.2 - 7\.1\s*$)"},
    {"user formula", R"(Калькулятор: формула\s+C13\+C14\+C15\+C16)",
     R"(Calculator: formula\s+C13\+C14\+C15\+C16)"},
};

}  // namespace

TEST_F(MethodReportJob, RussianAndEnglishPdf) {
    for (const int lang : {1, 2}) {
        SCOPED_TRACE(lang == 1 ? "Russian" : "English");
        language(lang);
        const QString pdf = path(lang == 1 ? "ru.pdf" : "en.pdf");
        const QString text = printedText("method", pdf);
        for (const Expect& e : kLines)
            EXPECT_EQ(matches(text, QString::fromUtf8(lang == 1 ? e.ru : e.en)), 1)
                << e.what << "\n"
                << text.toStdString();
        // Every component and group is calibrated by a line through its points: each prints
        // its coefficients once, and its graph.
        EXPECT_EQ(matches(text, R"(k0=-?\d\.\d+(e-\d+)? ; k1=\d\.\d+(e-\d+)?\s*$)"), 35)
            << text.toStdString();
        EXPECT_EQ(imageCount(pdf), 35);
        if (lang == 2) {
            for (const char* ru : {"Паспорт метода", "Точки градуировки", R"(^Компонент\s)",
                                   R"(^Группа\s)", "Температура"})
                EXPECT_EQ(matches(text, QString::fromUtf8(ru)), 0) << ru;
        }
    }
}
