#pragma once
// A started main window on the offscreen platform, with message boxes answered
// by the test and files written into a scratch folder. The animation timer is
// stopped after start-up so that no tick changes the phase under a test; tests
// of the animation start it themselves.
#include <gtest/gtest.h>

#include <QtWidgets>
#include <QTemporaryDir>
#include <QTest>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "core/main_window.h"
#include "ui/window_driver.h"
#include "core/random.h"
#include "platform/app_dir.h"
#include "platform/message_box_window.h"

namespace orv {

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        OverrideApplicationDirectory(dir.path().toStdString());
        SetMessageAnswerer([this](const MessageRecord& m) {
            messages.push_back(m);
            if (!answers.empty()) {
                MsgAnswer a = answers.front();
                answers.pop_front();
                return a;
            }
            return m.buttons == MsgButtons::YesNo ? MsgAnswer::Yes : MsgAnswer::OK;
        });
        resetRandomForTesting();
        window = std::make_unique<MainWindow>();
        w.emplace(*window);
        w->start();
        w->timer("Timer1")->stop();
        // Tests run the orbit as fast as frames can be drawn.
        w->box("txtSecondsPerOrbit")->setText("0");
        w->applyTickInterval();
        messages.clear();
    }
    void TearDown() override {
        w.reset();
        window.reset();
        SetMessageAnswerer(nullptr);
        OverrideApplicationDirectory("");
    }

    // Puts a text into a box, releases a key in it and ends the edit (as the
    // focus leaving it does), which writes the refresh's correction back.
    void typeInto(QLineEdit* box, const QString& text) {
        box->setFocus();
        box->setText(text);
        QTest::keyRelease(box, Qt::Key_End);
        emit box->editingFinished();
    }
    std::string textOf(const QLineEdit* box) const { return box->text().toStdString(); }

    QTemporaryDir dir;
    std::unique_ptr<MainWindow> window;  // the window under test
    std::optional<WindowDriver> w;       // the test's way in to it
    std::vector<MessageRecord> messages;
    std::deque<MsgAnswer> answers;
};

}  // namespace orv
