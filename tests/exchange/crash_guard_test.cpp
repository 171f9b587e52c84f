// The print program always ends normally and tells the workstation, whatever a report or a
// loader throws: the whole program is run in this process with a report seam that fails.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <new>
#include <stdexcept>

#include "exchange/program.h"
#include "job_fixture.h"
#include "platform/end_message.h"

namespace {

struct Failure {
    const char* name;
    std::function<void()> raise;
};

TEST(CrashGuard, AnEscapingFailureShowsThePrintErrorAndStillPostsTheEndMessage) {
    ProgramFolders folders;
    ASSERT_TRUE(folders.valid());

    const Failure failures[] = {
        {"out of memory", [] { throw std::bad_alloc(); }},
        {"runtime error", [] { throw std::runtime_error("table index out of range"); }},
        {"not an exception", [] { throw 42; }},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.name);
        const std::uint32_t handle = fixtures::freshHandle();
        fixtures::Workstation ws(handle);
        ASSERT_TRUE(ws.put(mmf_NOISE, fixtures::Bytes(sizeof(INFORM_NOISE_SLOPE), 0)));
        ASSERT_TRUE(ws.publish());
        tiberlan::platform::WindowMessageQueue window(handle);
        ASSERT_TRUE(window.valid()) << window.error();

        tiberlan::platform::RecordingMessageSink sink;
        tiberlan::platform::setMessageSink(&sink);
        RecordingReports reports;
        reports.onShow = f.raise;
        std::string flags = "8", handleText = std::to_string(handle), program = "TiberlanPrint";
        char* argv[] = {program.data(), flags.data(), handleText.data(), nullptr};
        // A failed job says so to a script: exit status 1.
        EXPECT_EQ(tiberlan::exchange::runPrintProgram(3, argv, &reports), 1);
        tiberlan::platform::setMessageSink(nullptr);

        ASSERT_EQ(reports.calls.size(), 2u);  // templates, then the noise report that failed
        EXPECT_EQ(reports.calls[1], "ShowNoiseReport");
        ASSERT_EQ(sink.requests.size(), 1u);
        EXPECT_EQ(sink.requests[0].icon, tiberlan::platform::MessageIcon::Error);
        EXPECT_TRUE(sink.requests[0].text.contains("При печати отчета произошла ошибка") ||
                    sink.requests[0].text.contains("At a press of the report there was an error"))
            << sink.requests[0].text.toStdString();
        const auto m = window.wait(std::chrono::milliseconds(2000));
        ASSERT_TRUE(m.has_value());
        EXPECT_EQ(m->msg, tiberlan::platform::kEndMessage);
        // The block was taken before the report failed.
        EXPECT_EQ(fixtures::val(ws.readBack().NoiseReady), 0);
    }
}

}  // namespace
