// A template author's round trip: the template editor opens the chromatogram report in the
// designer, the peak table is moved, its caption and font changed, the result previewed and
// saved; the assignment window makes it the chromatogram template, and a chromatogram job staged
// by tiberlan-host prints with it. The pages are compared with a job printed without a template.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>
#include <tuple>

#include "designer/DesignerWindow.h"
#include "engine/Prepared.h"
#include "TemplateTestSupport.h"
#include "engine/Report.h"
#include "ui/main_print_form.h"
#include "ui/template_form.h"

using tiberlan::engine::Report;
using tiberlan::engine::designer::DesignerWindow;

namespace {

const QString kCaption = QStringLiteral("Пики (шаблон лаборатории)");
constexpr double kShift = 60;  // report units the peak table moves right

using uitest::ensureApp;
using uitest::outputDir;
using uitest::settle;

struct Finished {
    int exitCode = -1;
    QString out, err;
};

Finished run(const QString& program, const QStringList& args, const QString& configHome,
        const QString& runtimeDir) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    env.insert(QStringLiteral("XDG_CONFIG_DIRS"), configHome + QStringLiteral("/none"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(300000)) p.kill();
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// One word of `pdftotext -bbox`.
struct Word {
    double x = 0, y = 0;
    QString text;
    int page = 0;  // from 1
};

std::vector<Word> words(const QString& pdf, const QString& configHome, const QString& runtime) {
    const Finished r = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")},
                      configHome, runtime);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    static const QRegularExpression word(
        QStringLiteral(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)"[^>]*>([^<]*)</word>)re"));
    std::vector<Word> out;
    const QStringList pages = r.out.split(QStringLiteral("<page "));
    for (int p = 1; p < pages.size(); ++p)
        for (auto it = word.globalMatch(pages[p]); it.hasNext();) {
            const auto m = it.next();
            out.push_back({m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3), p});
        }
    return out;
}

// The "№" header cell at the left edge of the peak table, found below the peak caption's first
// word `captionWord`; null when the caption or the table is missing.
const Word* peakTableCorner(const std::vector<Word>& ws, const QString& captionWord) {
    for (size_t i = 0; i < ws.size(); ++i) {
        if (ws[i].text != captionWord) continue;
        for (size_t j = i + 1; j < ws.size() && j < i + 40; ++j)
            if (ws[j].text == QStringLiteral("№") && ws[j].page == ws[i].page &&
                ws[j].y > ws[i].y && ws[j].y < ws[i].y + 80)
                return &ws[j];
    }
    return nullptr;
}

int pageIndex(const Report& r, const QString& name) {
    for (int i = 0; i < r.pageCount(); ++i)
        if (r.page(i)->name == name) return i;
    return -1;
}

}  // namespace

TEST(TemplateJob, EditedChromatogramTemplatePrintsInTheJob) {
    ensureApp();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString config = dir.filePath(QStringLiteral("config"));
    const QString plainConfig = dir.filePath(QStringLiteral("plain"));
    const QString runtime = dir.filePath(QStringLiteral("runtime"));
    for (const QString& d : {config, plainConfig, runtime}) ASSERT_TRUE(QDir().mkpath(d));
    const QString templateFile = dir.filePath(QStringLiteral("chrom-lab.fr3"));

    auto modules = std::make_unique<uitest::TemplateModules>(config);

    // The editor opens the chromatogram report in the designer (the real, modal design
    // operation); the author's edits are made while it runs.
    bool edited = false;
    int previewPages = 0;
    QString saveError;
    auto author = [&] {
        DesignerWindow* w = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<DesignerWindow*>(top); d && d->isVisible()) w = d;
        if (!w) {
            QTimer::singleShot(20, [&] { QApplication::closeAllWindows(); });
            return;
        }
        Report& report = *DataModule1->CommonReport;
        w->resize(1400, 900);
        const int peakPage = pageIndex(report, QStringLiteral("PeakTablePage"));
        const int mainPage = pageIndex(report, QStringLiteral("MainPage"));
        if (peakPage < 0 || mainPage < 0) {
            w->close();
            return;
        }

        // The peak table moves right: its column band is selected on its page and its left
        // edge set in the property editor.
        w->tabs()->setCurrentIndex(peakPage);
        settle();
        auto* columns = report.findObject(QStringLiteral("PeakTableVertMasterData"));
        w->currentScene()->selectObjects({columns});
        settle();
        const double oldLeft = columns->left;
        bool ok = w->propertyEditor()->commit(QStringLiteral("left"),
                                              QString::number(oldLeft + kShift));
        w->grab().save(outputDir() + QStringLiteral("/designer-PeakTablePage-moved.png"));

        // The caption above it gets a new text and a bigger bold font.
        w->tabs()->setCurrentIndex(mainPage);
        settle();
        w->currentScene()->selectObjects({report.findObject(QStringLiteral("PeakTopicMemo"))});
        settle();
        ok = ok && w->propertyEditor()->commit(QStringLiteral("Text"), kCaption);
        ok = ok && w->propertyEditor()->commit(QStringLiteral("size"), QStringLiteral("14"));
        ok = ok && w->propertyEditor()->commit(QStringLiteral("bold"), QStringLiteral("true"));

        // Preview with the design-time data, then save.
        if (QWidget* preview = w->preview(false)) {
            preview->resize(900, 1000);
            settle();
            preview->grab().save(outputDir() + QStringLiteral("/designer-preview-ru.png"));
            previewPages = report.preparedShared() ? report.preparedShared()->pageCount() : 0;
            preview->close();
        } else {
            ok = false;
        }
        ok = ok && w->saveFile(templateFile, &saveError);
        edited = ok;
        w->close();
    };
    {
        TMainPrintForm form;
        form.show();
        settle();
        form.TreeView1->setCurrentItem(form.TreeView1->topLevelItem(0));
        QTimer::singleShot(0, author);
        form.SpeedButton1->click();
        ASSERT_TRUE(edited) << saveError.toStdString();
        // Switch datasets start on, so the preview shows the sections, not just the title.
        EXPECT_GT(previewPages, 3);
        EXPECT_TRUE(DataModule1->DesignMode);

        // The assignment window: slot 1 gets the saved file through the file button.
        form.assignTemplates = [&](QWidget* parent) {
            TTemplateForm f(ReportPrintModule->Templates, parent);
            f.chooseFile = [&](const QString&) { return templateFile; };
            f.TempGridButtonClick(1);
            f.checkBox(1)->setChecked(true);
            f.BitBtn1->click();
        };
        form.SpeedButton2->click();
    }
    modules.reset();

    // The same chromatogram job, once with the template and once without.
    const QString withTemplate = dir.filePath(QStringLiteral("template.pdf"));
    const QString builtIn = dir.filePath(QStringLiteral("built-in.pdf"));
    for (const auto& [pdf, home] : {std::pair{withTemplate, config}, std::pair{builtIn, plainConfig}}) {
        const Finished r = run(QStringLiteral(HOST_PATH),
                          {QStringLiteral("print"), QStringLiteral("--job"), QStringLiteral("chrom"),
                           QStringLiteral("--pdf"), pdf, QStringLiteral("--program"),
                           QStringLiteral(PRINT_PATH)},
                          home, runtime);
        ASSERT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
        ASSERT_TRUE(QFileInfo::exists(pdf)) << r.out.toStdString() << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(QStringLiteral("шаблон"))) << r.err.toStdString();
    }

    const auto mine = words(withTemplate, config, runtime);
    const auto plain = words(builtIn, plainConfig, runtime);
    const Word* moved = peakTableCorner(mine, QStringLiteral("Пики"));
    const Word* builtInCorner = peakTableCorner(plain, QStringLiteral("Пики"));
    ASSERT_NE(builtInCorner, nullptr) << "the built-in report prints the peak table";
    ASSERT_NE(moved, nullptr) << "the template prints the peak table";
    // Report units are 1/96 in, PDF points 1/72 in.
    EXPECT_NEAR(moved->x - builtInCorner->x, kShift * 72.0 / 96.0, 1.0);
    auto hasWord = [](const std::vector<Word>& ws, const QString& w) {
        return std::any_of(ws.begin(), ws.end(), [&](const Word& x) { return x.text == w; });
    };
    EXPECT_TRUE(hasWord(mine, QStringLiteral("лаборатории)")));
    EXPECT_FALSE(hasWord(plain, QStringLiteral("лаборатории)")));

    // The page of the peak table, to look at.
    for (const auto& [pdf, name, page] :
         {std::tuple{withTemplate, QStringLiteral("template-job"), moved->page},
          std::tuple{builtIn, QStringLiteral("built-in-job"), builtInCorner->page}}) {
        const QString p = QString::number(page);
        const Finished r = run(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                           QStringLiteral("-f"), p, QStringLiteral("-l"), p,
                           QStringLiteral("-singlefile"), pdf, outputDir() + QLatin1Char('/') + name},
                          config, runtime);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    }
}
