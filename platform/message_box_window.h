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

// The text as a box shows it: a run of more than 40 characters without a
// blank (a long path, a field quoted from a file) gets a zero-width space
// after every 40, where the box may break the line, so that no box grows
// wider than the screen. The text reads the same.
QString WrappableMessageText(const std::string& text);

}  // namespace orv
