#include <QApplication>

#include "core/main_window.h"
#include "ui/headless.h"

// With no arguments the window opens; `orvande COMMAND ...` runs headless.
int main(int argc, char** argv) {
    if (argc > 1) return orv::RunHeadless(argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName("Orvande Pro");
    orv::MainWindow window;
    window.Form_Load();
    return app.exec();
}
