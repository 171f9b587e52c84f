// Running out of memory while a page is painted: the allocation fails inside the paint engine,
// the job ends with the print error and exit status 1, and the workstation still gets its end
// message. The whole program runs in a child process (an abort must not end the test), with an
// allocator that fails once on request.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <atomic>
#include <cstdlib>
#include <new>

#include "exchange/program.h"
#include "job_fixture.h"
#include "platform/end_message.h"

namespace {
std::atomic<bool> g_failNext{false};
std::atomic<int> g_failed{0};
}  // namespace

// The replaceable allocation functions: one failure on request, as when memory runs out for a
// moment; the new handler of the program runs as it would.
void* operator new(std::size_t n) {
    for (;;) {
        void* p = g_failNext.exchange(false) ? nullptr : std::malloc(n ? n : 1);
        if (p) return p;
        ++g_failed;
        std::new_handler h = std::get_new_handler();
        if (!h) throw std::bad_alloc();
        h();
    }
}
void* operator new[](std::size_t n) {
    return operator new(n);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

TEST(MemoryGuard, AllocationFailureWhileAPageIsPaintedEndsTheJobAndTellsTheWorkstation) {
    ProgramFolders folders;
    QTemporaryDir out;
    ASSERT_TRUE(folders.valid() && out.isValid());

    const std::uint32_t handle = fixtures::freshHandle();
    fixtures::Workstation ws(handle);
    ASSERT_TRUE(ws.put(mmf_NOISE, fixtures::Bytes(sizeof(INFORM_NOISE_SLOPE), 0)));
    ASSERT_TRUE(ws.publish());
    tiberlan::platform::WindowMessageQueue window(handle);
    ASSERT_TRUE(window.valid()) << window.error();
    const QString pdf = out.path() + "/page.pdf";

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        RecordingReports reports;
        reports.onShow = [&] {
            QPdfWriter writer(pdf);
            QPainter painter(&writer);
            painter.drawText(QPointF(100, 100), QStringLiteral("first line"));
            // Memory runs out in the middle of the page.
            g_failNext = true;
            for (int i = 0; i < 50 && g_failed == 0; ++i)
                painter.drawText(QPointF(100, 200 + i), QStringLiteral("line %1").arg(i));
            if (g_failed == 0) ::_exit(99);  // the failure never reached the painting
        };
        std::string flags = "8", handleText = std::to_string(handle), program = "TiberlanPrint";
        char* argv[] = {program.data(), flags.data(), handleText.data(), nullptr};
        const int rc = tiberlan::exchange::runPrintProgram(3, argv, &reports);
        ::_exit(rc);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 99) << "no allocation failed";
    // The program ended by itself with the failure's status, not by an abort ...
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    // ... and the workstation heard of it.
    const auto m = window.wait(std::chrono::milliseconds(2000));
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->msg, tiberlan::platform::kEndMessage);
}
