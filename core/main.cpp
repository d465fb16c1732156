#include <QApplication>

#include "core/main_window.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Orvande Pro");
    orv::MainWindow window;
    window.Form_Load();
    return app.exec();
}
