#pragma once
// A started main window for benchmarks: message boxes answered OK, files
// written into a scratch folder, the animation timer stopped so that only the
// benchmark draws frames.
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

#include "core/main_window.h"
#include "platform/app_dir.h"
#include "platform/message_box_window.h"

namespace orv {

struct QuietWindow {
    QTemporaryDir dir;
    std::unique_ptr<MainWindow> w;

    QuietWindow() {
        OverrideApplicationDirectory(dir.path().toStdString());
        SetMessageAnswerer([](const MessageRecord&) { return MsgAnswer::OK; });
        w = std::make_unique<MainWindow>();
        w->Form_Load();
        w->Timer1->stop();
    }
    ~QuietWindow() {
        w.reset();
        SetMessageAnswerer(nullptr);
        OverrideApplicationDirectory("");
    }
};

}  // namespace orv
