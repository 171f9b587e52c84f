// Shared helpers of the report module tests.
#pragma once

#include <QApplication>

namespace reportstest {

// The report engine measures text with Qt's fonts, which need an application object.
inline void ensureApp() {
    if (QCoreApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "reports-test";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

}  // namespace reportstest
