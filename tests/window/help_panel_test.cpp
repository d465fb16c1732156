// The help panel with its texts and link, the wait notice, the error notice and
// the equator report behind Ctrl+E.
#include <QDesktopServices>
#include <QFile>
#include <QTextBrowser>
#include <QUrl>
#include <cmath>

#include "ui/help_text.h"
#include "tests/unit/roche_test_support.h"
#include "version.h"
#include "window_fixture.h"

namespace orv {
namespace {

std::vector<std::string> lines(const QString& text) {
    std::vector<std::string> out;
    for (QString line : text.split('\n')) out.push_back(line.remove('\r').toStdString());
    return out;
}

TEST_F(WindowTest, StartUpFillsTheHelpPanel) {
    // The help lines in their order (their texts are checked with the help text).
    const auto& lines = HelpLines();
    EXPECT_EQ(WindowDriver::items(w->list("HelpList")), std::vector<std::string>(lines.begin(), lines.end()));
    EXPECT_EQ(w->list("HelpList")->count(), 15);

    EXPECT_EQ(w->label("Label28")->text(), "Orvande Pro");
    EXPECT_EQ(w->label("Label27")->text().toStdString(), "Version " + std::string(VersionText));
    EXPECT_EQ(w->label("Label18")->text(), "More Details: ");
    // The link: the configured address, or else the user guide beside the program.
    const QString configured = ORVANDE_HELP_URL;
    const QString guide =
        "file://" + QCoreApplication::applicationDirPath() + "/docs/user-guide.html";
    EXPECT_EQ(w->label("Label16")->text(), configured.isEmpty() ? guide : configured);
    EXPECT_TRUE(w->label("Label16")->font().underline());
    EXPECT_EQ(w->label("Label16")->palette().color(QPalette::WindowText), QColor(128, 128, 255));
}

TEST_F(WindowTest, HelpMenuShowsThePanelAndItsBackgroundBringsBackThePlot) {
    w->action("mnuHelp")->trigger();
    EXPECT_TRUE(w->frame("HelpAreaFrame")->isVisible());
    EXPECT_TRUE(w->view("PicturePlot")->isVisible());  // the panel is a window beside it
    EXPECT_FALSE(w->frame("TestingAreaFrame")->isVisible());
    EXPECT_TRUE(w->button("HelpButton")->font().bold());
    EXPECT_EQ(w->button("HelpButton")->font().pointSize(), 10);
    EXPECT_EQ(w->button("cmdPlot")->palette().color(QPalette::Button), QColor(128, 128, 128));

    // Between the help list and the parameter list: the panel's own background.
    QTest::mouseClick(w->frame("HelpAreaFrame"), Qt::LeftButton, {}, QPoint(432, 150));
    EXPECT_FALSE(w->frame("HelpAreaFrame")->isVisible());
    EXPECT_TRUE(w->view("PicturePlot")->isVisible());
    EXPECT_TRUE(w->button("cmdPlot")->font().bold());
}

TEST_F(WindowTest, ClickingTheWaitMessageHidesIt) {
    w->frame("frameMessage")->show();
    QTest::mouseClick(w->frame("frameMessage"), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_FALSE(w->frame("frameMessage")->isVisible());
    // Also a click on its text.
    w->frame("frameMessage")->show();
    QTest::mouseClick(w->label("lblMessage"), Qt::LeftButton);
    EXPECT_FALSE(w->frame("frameMessage")->isVisible());
}

TEST_F(WindowTest, ShowErrorNoticeReturnsAfterEitherButton) {
    struct Case {
        long number;
        const char* description;
        MsgAnswer answer;
        const char* text;
    };
    const Case cases[] = {
        {53, "File not found", MsgAnswer::OK,
         "File not found (Error 53) occured in procedure FileSave. \r\n\r\n"},
        {75, "Path/File access error", MsgAnswer::Cancel,
         "Path/File access error (Error 75) occured in procedure FileSave. \r\n\r\n"},
    };
    for (const Case& c : cases) {
        messages.clear();
        answers = {c.answer};
        w->showError(c.number, c.description, "FileSave");
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, c.text);
        EXPECT_EQ(messages[0].title, "Notice");
        EXPECT_EQ(messages[0].buttons, MsgButtons::OKCancel);
        EXPECT_TRUE(answers.empty());
    }
}

TEST_F(WindowTest, LinkOpensItsAddressWithTheDesktopHandler) {
    // The desktop services hand each address to the registered handler's
    // slot setSource(QUrl) instead of starting a program.
    QTextBrowser handler;
    QList<QUrl> opened;
    QObject::connect(&handler, &QTextBrowser::sourceChanged,
                     [&](const QUrl& url) { opened << url; });
    QDesktopServices::setUrlHandler("file", &handler, "setSource");
    QDesktopServices::setUrlHandler("https", &handler, "setSource");
    w->action("mnuHelp")->trigger();

    QFile guide(dir.path() + "/guide.html");
    ASSERT_TRUE(guide.open(QIODevice::WriteOnly));
    guide.write("<html></html>");
    guide.close();
    const QUrl local = QUrl::fromLocalFile(guide.fileName());
    const QUrl web("https://example.org/orvande");
    const QUrl missing = QUrl::fromLocalFile(dir.path() + "/docs/user-guide.html");
    for (const QUrl& url : {local, web, missing}) {
        w->label("Label16")->setText(url.toString());
        QTest::mouseClick(w->label("Label16"), Qt::LeftButton);
        EXPECT_TRUE(w->frame("HelpAreaFrame")->isVisible())
            << "a click on the link is not a click on the panel";
    }
    QDesktopServices::unsetUrlHandler("file");
    QDesktopServices::unsetUrlHandler("https");

    EXPECT_EQ(opened, (QList<QUrl>{local, web}));
    // A guide that is not there is not handed on; the message says where it was looked for.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text,
              "The user guide was not found at " + missing.toLocalFile().toStdString() + ".");
}

TEST_F(WindowTest, CtrlEShowsTheEquatorReport) {
    ASSERT_GT(w->state().StarLon, 0);  // start-up has built the meshes
    w->window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w->window()));
    // Typed in a parameter box, which would otherwise take Ctrl+E for itself.
    w->box("txtIota")->setFocus();
    QTest::keyClick(w->box("txtIota"), Qt::Key_E, Qt::ControlModifier);

    EXPECT_FALSE(w->action("mnuEquator")->isVisible());
    EXPECT_TRUE(w->textArea("Text1")->isVisible());
    EXPECT_TRUE(w->frame("HelpAreaFrame")->isVisible());
    auto report = lines(w->textArea("Text1")->toPlainText());
    while (!report.empty() && report.back().empty()) report.pop_back();
    const double lon = w->state().StarLon;
    ASSERT_EQ(report.size(), 3 + 2 * lon + 1);
    EXPECT_EQ(std::stod(report[0]), lon);

    // L1 and its potential for the mass ratio in the box (0.47), by bisection.
    const double q = 0.47;
    EXPECT_NEAR(std::stod(report[1]), rocheref::l1Distance(q), 1e-4);  // Newton stops at steps below 0.0005
    EXPECT_NEAR(std::stod(report[2]), rocheref::criticalPotential(q), 1e-6);
    // Each point line: iterations, longitude in degrees, radius.
    const auto& first = report[3];
    EXPECT_EQ(std::count(first.begin(), first.end(), ','), 2) << first;
}

}  // namespace
}  // namespace orv
