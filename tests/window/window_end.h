#pragma once
// What a window leaves behind for anyone who reads it, for comparing two
// runs of the same work: the text of every box, label, list and text area
// and the state of every check box, the observed curve's model values, the
// relative error, the frames drawn and the two pictures' pixels (read row by
// row rather than as a copy of the image, which the drawing writes in place).
#include <gtest/gtest.h>

#include <QtWidgets>
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/main_window.h"
#include "core/sim_state.h"
#include "ui/window_driver.h"

namespace orv {

struct WindowEnd {
    std::vector<std::string> texts;
    std::vector<double> model;
    double relError = 0;
    long frames = 0;
    std::vector<std::uint32_t> star, plot;
};

inline std::vector<std::uint32_t> pixelsOf(const PictureSurface& view) {
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < view.ScaleHeight(); ++y)
        pixels.insert(pixels.end(), view.scanLine(y), view.scanLine(y) + view.ScaleWidth());
    return pixels;
}

inline WindowEnd windowEnd(const WindowDriver& w) {
    WindowEnd end;
    const QWidget& window = w.window();
    auto add = [&](const QObject* o, const QString& text) {
        if (!o->objectName().isEmpty()) end.texts.push_back((o->objectName() + "=" + text).toStdString());
    };
    for (const QLineEdit* box : window.findChildren<QLineEdit*>()) add(box, box->text());
    for (const QLabel* label : window.findChildren<QLabel*>()) add(label, label->text());
    for (const QPlainTextEdit* area : window.findChildren<QPlainTextEdit*>()) add(area, area->toPlainText());
    for (const QAbstractButton* box : window.findChildren<QAbstractButton*>())
        if (box->isCheckable()) add(box, box->isChecked() ? "on" : "off");
    for (const QListWidget* list : window.findChildren<QListWidget*>()) {
        std::string all;
        for (const std::string& item : WindowDriver::items(list)) all += item + "\n";
        add(list, QString::fromStdString(all));
    }
    std::sort(end.texts.begin(), end.texts.end());
    for (int j = 1; j <= w.state().ObsCount; ++j) end.model.push_back(w.state().ObsModel[j]);
    end.relError = w.state().RelError;
    end.frames = w.framesDrawn();
    end.star = pixelsOf(w.state().StarView);
    end.plot = pixelsOf(w.state().PlotView);
    return end;
}

// Field by field, so that a failure names what differs.
inline void ExpectSameEnd(const WindowEnd& a, const WindowEnd& b) {
    EXPECT_EQ(a.texts, b.texts);
    EXPECT_EQ(a.model, b.model);
    EXPECT_EQ(a.relError, b.relError);
    EXPECT_EQ(a.frames, b.frames);
    EXPECT_TRUE(a.star == b.star) << "the star view differs";
    EXPECT_TRUE(a.plot == b.plot) << "the plot differs";
}

}  // namespace orv
