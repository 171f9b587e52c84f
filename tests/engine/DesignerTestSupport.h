// Shared set-up of the designer window tests: an offscreen designer on a report of the test's
// own, and the folder the screenshots go to.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QSize>
#include <memory>

#include "TestSupport.h"
#include "designer/DesignerWindow.h"
#include "designer/Texts.h"
#include "engine/Report.h"

namespace designertest {

inline QString outputDir() {
    const QString dir = QStringLiteral(TIBERLAN_TEST_OUTPUT);
    QDir().mkpath(dir);
    return dir;
}

inline void settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// A designer window on `report`, its first report page shown; closing never asks.
class DesignerWindowTest : public ::testing::Test {
  protected:
    void SetUp() override { enginetest::ensureApp(); }
    void TearDown() override {
        window.reset();
        tiberlan::engine::designer::setLanguage(1);
    }
    void openWindow(int language = 1, QSize size = QSize()) {
        window.reset();
        tiberlan::engine::DesignOptions o;
        o.language = language;
        window = std::make_unique<tiberlan::engine::designer::DesignerWindow>(report, o);
        window->askSave = [] { return int(QMessageBox::Discard); };
        if (size.isValid()) window->resize(size);
        window->show();
        window->tabs()->setCurrentIndex(1);
        settle();
    }
    tiberlan::engine::designer::PageView* view() { return window->currentView(); }
    tiberlan::engine::designer::PageScene* scene() { return window->currentScene(); }
    QPoint onScreen(const QPointF& scenePos) { return view()->mapFromScene(scenePos); }

    tiberlan::engine::Report report;
    std::unique_ptr<tiberlan::engine::designer::DesignerWindow> window;
};

}  // namespace designertest
