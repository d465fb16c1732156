#include "platform/message_box_window.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <cstdio>

namespace orv {
namespace {

MessageAnswerer answerer;

MsgAnswer firstButton(MsgButtons b) { return b == MsgButtons::YesNo ? MsgAnswer::Yes : MsgAnswer::OK; }

bool headless() {
    const QString p = QGuiApplication::platformName();
    return p == "offscreen" || p == "minimal";
}

}  // namespace

void SetMessageAnswerer(MessageAnswerer a) { answerer = std::move(a); }

MsgAnswer ShowMessageBox(QWidget* parent, const std::string& text, MsgButtons buttons, MsgIcon icon,
                         const std::string& title) {
    if (answerer) return answerer(MessageRecord{text, buttons, icon, title});
    if (headless()) {
        std::fprintf(stderr, "[%s] %s\n", title.c_str(), text.c_str());
        return firstButton(buttons);
    }
    QMessageBox box(parent);
    box.setWindowTitle(QString::fromStdString(title));
    box.setText(QString::fromStdString(text));
    box.setIcon(icon == MsgIcon::Question ? QMessageBox::Question : QMessageBox::NoIcon);
    switch (buttons) {
        case MsgButtons::OK: box.setStandardButtons(QMessageBox::Ok); break;
        case MsgButtons::OKCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
        case MsgButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    }
    switch (box.exec()) {
        case QMessageBox::Cancel: return MsgAnswer::Cancel;
        case QMessageBox::Yes: return MsgAnswer::Yes;
        case QMessageBox::No: return MsgAnswer::No;
        case QMessageBox::Ok: return MsgAnswer::OK;
        default: return buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Cancel;  // closed
    }
}

}  // namespace orv
