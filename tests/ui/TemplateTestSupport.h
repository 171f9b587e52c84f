// Shared set-up of the template window tests: the offscreen application, the report module and
// the print-job driver the windows reach, with the settings in a folder of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <memory>

#include "../engine/TestSupport.h"
#include "exchange/report_operations.h"
#include "exchange/report_print_module.h"
#include "lang/lang_text.h"
#include "reports/data_module1.h"

namespace uitest {

inline QString outputDir() {
    const QString dir = QStringLiteral(TIBERLAN_TEST_OUTPUT);
    QDir().mkpath(dir);
    return dir;
}

using enginetest::ensureApp;  // the offscreen application

inline void settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// The report module and the print-job driver in Russian, settings under `configHome`; all of it
// goes when this does.
class TemplateModules {
  public:
    explicit TemplateModules(const QString& configHome) {
        qputenv("XDG_CONFIG_HOME", configHome.toUtf8());
        LangIndex = 1;
        dataModule_ = std::make_unique<TDataModule1>(1);
        DataModule1 = dataModule_.get();
        printModule_ = std::make_unique<TReportPrintModule>(reports_);
        ReportPrintModule = printModule_.get();
    }
    ~TemplateModules() {
        ReportPrintModule = nullptr;
        printModule_.reset();
        DataModule1 = nullptr;
        dataModule_.reset();
        LangIndex = 1;
        qunsetenv("XDG_CONFIG_HOME");
    }
    TemplateModules(const TemplateModules&) = delete;
    TemplateModules& operator=(const TemplateModules&) = delete;

  private:
    tiberlan::exchange::UnavailableReportOperations reports_;
    std::unique_ptr<TDataModule1> dataModule_;
    std::unique_ptr<TReportPrintModule> printModule_;
};

// A test of the template windows: the modules live for the test, settings in its own folder.
class TemplateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ensureApp();
        ASSERT_TRUE(config.isValid());
        modules = std::make_unique<TemplateModules>(config.path());
    }
    void TearDown() override { modules.reset(); }
    QTemporaryDir config;
    std::unique_ptr<TemplateModules> modules;
};

}  // namespace uitest
