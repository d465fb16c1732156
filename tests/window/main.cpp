// Window tests run on Qt's offscreen platform at a fixed 96 DPI, so that they
// behave the same on any machine, with or without a display.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_FONT_DPI", "96");
    QApplication app(argc, argv);
    QApplication::setApplicationName("Orvande Pro");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
