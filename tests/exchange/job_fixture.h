/*
 * Test doubles and a fixture for running print jobs inside the test process. RecordingReports
 * stands in for the report seam: it records each operation's name in call order, can throw from
 * template loading, and runs an onShow hook inside every Show operation. ProgramFolders and
 * JobTest point the XDG variables at temporary folders; JobTest also installs a recording message
 * sink and makes fresh data and chromatogram modules reachable through the globals DataModule1 and
 * ChromModule, which TearDown clears. The english helpers pick the English line out of two-line
 * job messages.
 */
#pragma once
// The print program's modules as one job sees them, with a recording message sink and a
// recording report seam, in temporary configuration and runtime folders.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "chrom_module.h"
#include "exchange/report_operations.h"
#include "exchange/report_print_module.h"
#include "fixtures.h"
#include "lang/lang_text.h"
#include "platform/message_sink.h"
#include "reports/data_module1.h"

extern TChromModule* ChromModule;

class RecordingReports : public tiberlan::exchange::ReportOperations {
  public:
    std::vector<std::string> calls;
    bool throwOnTemplates = false;
    std::function<void()> onShow;  // runs inside every Show operation

    // The name is recorded before the throw, so a failing template step still shows up in calls.
    void LoadCustomReportTemplate(const TComStrEncode&) override {
        calls.push_back("LoadCustomReportTemplate");
        if (throwOnTemplates) throw std::runtime_error("broken template");
    }
// Each Show operation records its name, copies the job into lastJob and runs onShow if set,
// letting a test inspect loaded data at the moment the report would use it.
#define SHOW(name)                                 \
    void name(const TComStrEncode& job) override { \
        calls.push_back(#name);                    \
        lastJob = job;                             \
        if (onShow) onShow();                      \
    }
    SHOW(ShowChromReport)
    SHOW(ShowMethodReport)
    SHOW(ShowNoiseReport)
    SHOW(ShowStatistReport)
    SHOW(ShowRTLReport)
    SHOW(ShowGradReport)
    SHOW(ShowPacketReport)
    SHOW(ShowShodReport)
    SHOW(ShowPeakReport)
    SHOW(ShowPasportProbeReport)
    SHOW(ShowBenzinProtolReport)
#undef SHOW
    TComStrEncode lastJob;
};

// Configuration and runtime folders of their own for a whole program run in the test process,
// set in the environment, without a display.
struct ProgramFolders {
    // XDG_CONFIG_DIRS points to a subfolder this code never creates, so no system-wide
    // configuration is found.
    ProgramFolders() {
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        qputenv("XDG_CONFIG_DIRS", (config.path() + "/none").toUtf8());
        // The offscreen platform lets Qt run the whole program without a display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    bool valid() const { return runtime.isValid() && config.isValid(); }
    QTemporaryDir runtime, config;
};

class JobTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(runtime.isValid() && config.isValid());
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        qputenv("XDG_CONFIG_DIRS", (config.path() + "/system").toUtf8());
        // English is chosen because the driver tests compare the English line of each message.
        LangIndex = 2;
        tiberlan::platform::setMessageSink(&sink);
        dm = std::make_unique<TDataModule1>();
        DataModule1 = dm.get();
        cm = std::make_unique<TChromModule>();
        cm->AllowErrorMessages = false;
        ChromModule = cm.get();
    }
    void TearDown() override {
        // Clearing the globals here, before the fixture's unique_ptrs destroy the modules, leaves
        // no global pointing at a freed module.
        ChromModule = nullptr;
        DataModule1 = nullptr;
        tiberlan::platform::setMessageSink(nullptr);
    }
    QStringList messages() const { return sink.texts(); }

    QTemporaryDir runtime, config;
    tiberlan::platform::RecordingMessageSink sink;
    RecordingReports reports;
    std::unique_ptr<TDataModule1> dm;
    std::unique_ptr<TChromModule> cm;
};

// The English line of a job message.
inline QString english(int n) {
    // Job messages hold one line per language separated by CRLF; value(1) takes the second line
    // and yields an empty string when there is only one.
    return tiberlan::exchange::jobMessage(n).split("\r\n").value(1);
}
inline QString english(const char* text) {
    return QString::fromUtf8(text).split("\r\n").value(1);
}
