#pragma once
// A started main window for benchmarks: message boxes answered OK, files
// written into a scratch folder, the animation timer stopped so that only the
// benchmark draws frames.
#include <QTemporaryDir>
#include <QTimer>
#include <memory>
#include <optional>

#include "core/main_window.h"
#include "ui/window_driver.h"
#include "platform/app_dir.h"
#include "platform/message_box_window.h"

namespace orv {

struct QuietWindow {
    QTemporaryDir dir;
    std::unique_ptr<MainWindow> window;  // the window under test
    std::optional<WindowDriver> w;       // the test's way in to it

    QuietWindow() {
        OverrideApplicationDirectory(dir.path().toStdString());
        SetMessageAnswerer([](const MessageRecord&) { return MsgAnswer::OK; });
        window = std::make_unique<MainWindow>();
        w.emplace(*window);
        w->start();
        w->timer("Timer1")->stop();
    }
    ~QuietWindow() {
        w.reset();
        window.reset();
        SetMessageAnswerer(nullptr);
        OverrideApplicationDirectory("");
    }
};

}  // namespace orv
