#pragma once
// The one facility through which the program shows message boxes. Tests and
// the headless mode answer them without a person: an installed answerer gets
// every message and returns the answer; without one, a headless platform
// (offscreen, minimal) answers with the first button and prints the text to
// standard error; on a display a real modal box is shown.
#include <QWidget>
#include <functional>
#include <string>

#include "platform/ui_port.h"

namespace orv {

struct MessageRecord {
    std::string text;
    MsgButtons buttons;
    MsgIcon icon;
    std::string title;
};

using MessageAnswerer = std::function<MsgAnswer(const MessageRecord&)>;

void SetMessageAnswerer(MessageAnswerer answerer);

MsgAnswer ShowMessageBox(QWidget* parent, const std::string& text, MsgButtons buttons, MsgIcon icon,
                         const std::string& title);

}  // namespace orv
