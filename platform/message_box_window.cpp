/*
 * Puts a message to the first of three that applies: an installed answerer, standard error with
 * the first button as the answer on a platform without a display, or a modal box that blocks until
 * it is closed.
 */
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

// An empty function removes the answerer again.
void SetMessageAnswerer(MessageAnswerer a) { answerer = std::move(a); }

QString WrappableMessageText(const std::string& text) {
    const QString in = QString::fromStdString(text);
    QString out;
    out.reserve(in.size() + in.size() / 40);
    int run = 0;
    for (const QChar c : in) {
        out += c;
        run = c.isSpace() ? 0 : run + 1;
        // A high surrogate is the first half of a character of two units, so the break waits for
        // the second half and the run may then reach 41. A blank sets the count back to 0.
        if (run >= 40 && !c.isHighSurrogate()) {
            out += QChar(0x200B);
            run = 0;
        }
    }
    return out;
}

MsgAnswer ShowMessageBox(QWidget* parent, const std::string& text, MsgButtons buttons, MsgIcon icon,
                         const std::string& title) {
    // The answerer and standard error get the text as it was given; the zero-width spaces go into
    // the box alone.
    if (answerer) return answerer(MessageRecord{text, buttons, icon, title});
    if (headless()) {
        std::fprintf(stderr, "[%s] %s\n", title.c_str(), text.c_str());
        return firstButton(buttons);
    }
    QMessageBox box(parent);
    box.setWindowTitle(QString::fromStdString(title));
    box.setText(WrappableMessageText(text));
    // Plain text: a quoted field from a file is never taken for markup.
    box.setTextFormat(Qt::PlainText);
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
        // Counts as No to a Yes/No question and as Cancel otherwise, even when the box offered
        // just OK.
        default: return buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Cancel;  // closed
    }
}

}  // namespace orv
