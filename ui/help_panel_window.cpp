// The help panel, the wait notice and the error notice.
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QUrl>

#include "core/main_window.h"
#include "roche/roche_potential.h"
#include "ui/help_text.h"

namespace orv {

// The help lines, and the link's address, which is a build setting (empty: the
// user guide shipped beside the program).
void MainWindow::AddHelp() {
    for (const std::string& line : HelpLines()) HelpList->addItem(QString::fromStdString(line));
    const QString address = QString::fromStdString(
        HelpLinkAddress(ORVANDE_HELP_URL, QCoreApplication::applicationDirPath().toStdString()));
    Label16->setText(address);
    Label16->setToolTip(address);  // a long address does not fit the label
    // A click on the link is the link's alone: passed on to the panel, it would
    // also switch back to the plot.
    Label16->setAttribute(Qt::WA_NoMousePropagation);
}

void MainWindow::HelpButton_Click() {
    showPanel(Panel::Help);
}
void MainWindow::mnuHelp_Click() {
    HelpButton_Click();
}
void MainWindow::HelpAreaFrame_Click() {
    cmdPlot_Click();
}

// Opens the address the link shows with the desktop's usual handler for it (a
// browser for web pages and for the user guide). The address is handed over as
// a URL, never through a shell.
void MainWindow::Label16_Click() {
    const std::string address = Label16->text().toStdString();
    const QUrl url(Label16->text());
    if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile())) {
        Message("The user guide was not found at " + url.toLocalFile().toStdString() + ".",
                MsgButtons::OK);
        return;
    }
    if (!url.isValid() || !QDesktopServices::openUrl(url)) {
        Message("No program on this computer could open " + address +
                    ".  Please open this address in a web browser.",
                MsgButtons::OK);
    }
}

void MainWindow::frameMessage_Click() {
    frameMessage->hide();
}

// OK and Cancel have the same effect: the notice is only a report.
void MainWindow::ShowError(long eNumber, const std::string& eDesc, const std::string& LastOP,
                           const std::string& doing) {
    Message(ShowErrorText(eNumber, eDesc, LastOP) + doing, MsgButtons::OKCancel, MsgIcon::None, "Notice");
}

// The equator report of star 1 in the diagnostic box. The box lies on the help
// panel, which is brought into view so that the report is seen.
void MainWindow::mnuEquator_Click() {
    Text1->show();
    heldErrorTable_.reset();  // the report replaces any comparison table
    Text1->setPlainText(QString::fromStdString(EquatorReport(s)));
    HelpButton_Click();
}

}  // namespace orv
