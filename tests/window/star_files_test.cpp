// The file-name panel (star files and bitmaps), the bitmap series' arming, the
// extras tab and the single-spinning-star preset, driven through the menus and
// real clicks.
#include <QDir>
#include <cstdio>
#include <QFile>
#include <QImage>

#include "core/constants.h"
#include "window_fixture.h"

namespace orv {
namespace {

// Title of the notices that report a failed file action; the tests compare it to tell them from
// the bitmap question, which is titled "Bitmaps".
const char* const NoticeTitle = "Notice";

class StarFilesTest : public WindowTest {
  protected:
    std::string stars() const { return (dir.path() + "/Stars").toStdString(); }
    // The order is that of the header line in a star file: q, i, r1, r2, T1, T2, w1, w2. setBoxes
    // and boxTexts work by position, and the short-file test counts on entries 0 to 2 being the
    // first three values of a file, so a change of order here must be made in those lists too.
    std::vector<QLineEdit*> eightBoxes() const {
        return {w->box("Qratio"),   w->box("txtIota"),  w->box("txtRadius1"), w->box("txtRadius2"),
                w->box("txtTemp1"), w->box("txtTemp2"), w->box("txtLimb1"),   w->box("txtLimb2")};
    }
    // Needs at least eight texts in the order of eightBoxes: the loop runs over the boxes and
    // reads texts[k] without checking its length.
    void setBoxes(const std::vector<std::string>& texts) {
        auto boxes = eightBoxes();
        for (std::size_t k = 0; k < boxes.size(); ++k)
            boxes[k]->setText(QString::fromStdString(texts[k]));
    }
    std::vector<std::string> boxTexts() const {
        std::vector<std::string> out;
        for (QLineEdit* b : eightBoxes()) out.push_back(textOf(b));
        return out;
    }
    // Opens the panel through its menu entry, puts a name into the box and
    // presses the action button.
    void runPanel(QAction* menu, const std::string& path = {}) {
        menu->trigger();
        // Without a path, the name that the panel proposed stays in the box and is the one used.
        if (!path.empty()) w->box("txtBMPName")->setText(QString::fromStdString(path));
        QTest::mouseClick(w->button("cmbSaveBMP"), Qt::LeftButton);
    }
    // Reads without QIODevice::Text, so line ends arrive untranslated and a test can insist on
    // "\r\n". A file that cannot be opened gives "<missing>", which makes a failed comparison
    // readable.
    static std::string bytesOf(const std::string& path) {
        QFile f(QString::fromStdString(path));
        if (!f.open(QIODevice::ReadOnly)) return "<missing>";
        return f.readAll().toStdString();
    }
    // The user takes a while over the message with this title: events (timer
    // ticks among them) run meanwhile, and what happened is noted on the way.
    void thinkOver(const std::string& title, MsgAnswer answer) {
        // The answerer is called after thinkOver has returned, so title and answer are captured by
        // value. Every message is still recorded, and those with another title are answered at
        // once, Yes to a yes/no question and OK otherwise, so that they do not hold up the test.
        SetMessageAnswerer([this, title, answer](const MessageRecord& m) {
            messages.push_back(m);
            if (m.title != title)
                return m.buttons == MsgButtons::YesNo ? MsgAnswer::Yes : MsgAnswer::OK;
            // Only the frames drawn during the wait count: 40 before and 40 after gives 0, meaning
            // that the orbit stood still while the message was open.
            const long frames = w->framesDrawn();
            QTest::qWait(150);
            framesWhileAsking = w->framesDrawn() - frames;
            // Read before the answer is returned, so this is the state of the box while the
            // question is still undecided.
            boxWhileAsking = w->check("chkBMP")->isChecked();
            return answer;
        });
    }
    // Starts at -1 so that a question that was never asked cannot pass for one during which 0
    // frames were drawn.
    long framesWhileAsking = -1;
    bool boxWhileAsking = false;

    // Runs the animation timer until a message with this text arrives.
    bool runUntilMessage(const std::string& text, int ms = 60000) {
        QElapsedTimer clock;
        clock.start();
        // Searches the whole list, so a message that came before the call counts as well. Clear
        // messages first when waiting for a text that may already be there.
        auto seen = [&] {
            for (const auto& m : messages)
                if (m.text == text) return true;
            return false;
        };
        // WaitForMoreEvents sleeps until something happens, so the time limit is looked at only
        // between events. Timer1 has to be running already: its ticks both advance the animation
        // and keep this loop turning.
        while (!seen() && clock.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        // Stopped on success and on timeout alike, so no further tick changes the state that the
        // caller goes on to check.
        w->timer("Timer1")->stop();
        return seen();
    }
};

TEST_F(StarFilesTest, SaveThenLoadRestoresTheEightBoxesAndRefreshes) {
    // The blanks around 0.35 are dropped in the file, while 81.50 and 0.250 keep their last zero:
    // what is saved is the trimmed text of each box, not a number formatted anew.
    setBoxes({"  0.35 ", "81.50", "0.3", "0.250", "6000", "4500", "0.6", "0.4"});

    w->action("mnuSaveStar")->trigger();
    EXPECT_TRUE(w->group("frameSaveBMP")->isVisible());
    EXPECT_EQ(w->label("lblSaveAs")->text().toStdString(), "Save Star Parameters As . . . ");
    EXPECT_EQ(w->button("cmbSaveBMP")->text().toStdString(), "Save");
    EXPECT_EQ(textOf(w->box("txtBMPName")), stars() + "/Star1.txt");
    QTest::mouseClick(w->button("cmbSaveBMP"), Qt::LeftButton);

    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "A 'Stars' folder has been created at " + stars() + ".");
    EXPECT_EQ(messages[0].buttons, MsgButtons::OK);
    EXPECT_FALSE(w->group("frameSaveBMP")->isVisible());
    EXPECT_EQ(bytesOf(stars() + "/Star1.txt"),
              "q, i, r1, r2, T1, T2, w1, w2\r\n0.35,81.50,0.3,0.250,6000,4500,0.6,0.4\r\n");

    // Each value differs from the saved one in the same place, so a box that the load passed over
    // would show up in the comparison.
    setBoxes({"0.9", "60", "0.2", "0.2", "7000", "7000", "0.1", "0.1"});
    const long refreshes = w->refreshCount();
    w->action("mnuLoad")->trigger();
    EXPECT_EQ(w->label("lblSaveAs")->text().toStdString(), "Load Star Parameters . . . ");
    EXPECT_EQ(w->button("cmbSaveBMP")->text().toStdString(), "Load");
    EXPECT_EQ(textOf(w->box("txtBMPName")), stars() + "/Star1.txt");
    QTest::mouseClick(w->button("cmbSaveBMP"), Qt::LeftButton);

    EXPECT_EQ(messages.size(), 1u) << "the folder exists now: no second folder message";
    EXPECT_FALSE(w->group("frameSaveBMP")->isVisible());
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"0.35", "81.50", "0.3", "0.250", "6000", "4500",
                                                    "0.6", "0.4"}));
    // One refresh for the whole load, not one for each of the eight boxes.
    EXPECT_EQ(w->refreshCount(), refreshes + 1);
    // The refresh applied the loaded values.
    EXPECT_DOUBLE_EQ(w->state().Iota, 81.5 * Pi / 180);
    EXPECT_DOUBLE_EQ(w->state().Q, 0.35);
    EXPECT_DOUBLE_EQ(w->state().Temp2, 4500);
    EXPECT_DOUBLE_EQ(w->state().Limb2, 0.4);
}

TEST_F(StarFilesTest, ShortFileReportsThroughShowErrorAndKeepsTheBoxesRead) {
    // With the folder already there, no folder message comes first and the notice is the only
    // message expected.
    QDir(dir.path()).mkdir("Stars");
    const std::string path = stars() + "/short.txt";
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("q, i, r1, r2, T1, T2, w1, w2\r\n0.6,70,0.3\r\n");
    // Closing writes out what QFile still holds in its buffer; without it the load could find the
    // file empty.
    f.close();
    const auto before = boxTexts();
    const long refreshes = w->refreshCount();
    const double iota = w->state().Iota;

    runPanel(w->action("mnuLoad"), path);

    ASSERT_EQ(messages.size(), 1u);
    // The notice's text, then a line with what was being done and the file.
    EXPECT_EQ(messages[0].text.rfind("Input past end of file (Error 62) occured in procedure FileSave. \r\n\r\n"
                                     "Loading star parameters from ",
                                     0),
              0u)
        << messages[0].text;
    EXPECT_EQ(messages[0].title, NoticeTitle);
    EXPECT_EQ(messages[0].buttons, MsgButtons::OKCancel);
    // The three values read before the file ended stay in their boxes, and the other five boxes
    // keep their earlier texts.
    auto expected = before;
    expected[0] = "0.6", expected[1] = "70", expected[2] = "0.3";
    EXPECT_EQ(boxTexts(), expected);
    // No refresh ran, so the state still has the old inclination although its box now reads 70.
    // The value was never recomputed, hence the exact comparison below.
    EXPECT_EQ(w->refreshCount(), refreshes);
    EXPECT_EQ(w->state().Iota, iota);
    EXPECT_TRUE(w->group("frameSaveBMP")->isVisible());
    EXPECT_EQ(textOf(w->box("txtBMPName")), path);
}

TEST_F(StarFilesTest, FailuresGoToTheNoticeAndLeaveThePanelShown) {
    // A folder with the very name the bitmap is to be saved under: it cannot be opened as a file
    // for writing, which leads to error 75 in the third case.
    QDir(dir.path()).mkdir("folder");
    struct Case {
        QAction* menu;
        std::string path;
        std::string notice;
    };
    // The order matters. The first action creates the "Stars" folder and reports it, and the loop
    // expects that extra message for cases[0] alone. As the folder then exists, missing.txt gives
    // "File not found" and not "Path not found".
    const Case cases[] = {
        {w->action("mnuLoad"), stars() + "/missing.txt",
         "File not found (Error 53) occured in procedure FileSave. \r\n\r\n"},
        {w->action("mnuSaveStar"), (dir.path() + "/no/such/Star1.txt").toStdString(),
         "Path not found (Error 76) occured in procedure FileSave. \r\n\r\n"},
        {w->action("mnuSaveBitmap"), (dir.path() + "/folder").toStdString(),
         "Path/File access error (Error 75) occured in procedure FileSave. \r\n\r\n"},
    };
    const auto boxes = boxTexts();
    const long refreshes = w->refreshCount();
    for (const Case& c : cases) {
        // Emptied for each case, so the counts below are those of one action.
        messages.clear();
        runPanel(c.menu, c.path);
        ASSERT_FALSE(messages.empty()) << c.path;
        // The "Stars" folder is missing at the first action only, loading included.
        if (&c == &cases[0]) {
            ASSERT_EQ(messages.size(), 2u);
            EXPECT_EQ(messages[0].text, "A 'Stars' folder has been created at " + stars() + ".");
            EXPECT_TRUE(QDir(QString::fromStdString(stars())).exists());
        } else {
            EXPECT_EQ(messages.size(), 1u) << c.path;
        }
        // rfind with position 0 can match only at the start, so this checks how the notice begins
        // and leaves the rest of its text open.
        EXPECT_EQ(messages.back().text.rfind(c.notice, 0), 0u) << messages.back().text;
        EXPECT_NE(messages.back().text.find(c.path + "."), std::string::npos) << messages.back().text;
        EXPECT_EQ(messages.back().title, NoticeTitle);
        EXPECT_TRUE(w->group("frameSaveBMP")->isVisible()) << c.path;
        EXPECT_EQ(textOf(w->box("txtBMPName")), c.path);
    }
    EXPECT_EQ(boxTexts(), boxes);
    EXPECT_EQ(w->refreshCount(), refreshes);
    EXPECT_FALSE(QDir(dir.path() + "/no").exists())
        << "a save never creates the folders of its name";
}

TEST_F(StarFilesTest, SavedBitmapIsTheStarViewAsABmp) {
    w->action("mnuSaveBitmap")->trigger();
    EXPECT_EQ(w->label("lblSaveAs")->text().toStdString(), "Save Bitmap As . . . ");
    EXPECT_EQ(w->button("cmbSaveBMP")->text().toStdString(), "Save");
    EXPECT_EQ(textOf(w->box("txtBMPName")), stars() + "/Star1.bmp");
    QTest::mouseClick(w->button("cmbSaveBMP"), Qt::LeftButton);
    EXPECT_FALSE(w->group("frameSaveBMP")->isVisible());

    const std::string path = stars() + "/Star1.bmp";
    EXPECT_EQ(bytesOf(path).substr(0, 2), "BM");
    QImage back(QString::fromStdString(path), "BMP");
    const PictureSurface& view = w->state().StarView;
    // The loop reads the view at the coordinates of the file's image, so it must not run when the
    // sizes differ.
    ASSERT_EQ(back.size(), QSize(view.ScaleWidth(), view.ScaleHeight()));
    // Two black pictures would also agree in every pixel; counting the lit ones rules out that
    // empty success.
    long differing = 0, lit = 0;
    for (int y = 0; y < back.height(); ++y)
        for (int x = 0; x < back.width(); ++x) {
            const QRgb p = back.pixel(x, y);
            const Color c = view.pixel(x, y);
            // Compared channel by channel because a QRgb carries an alpha value besides the three
            // colours.
            differing += qRed(p) != RedOf(c) || qGreen(p) != GreenOf(c) || qBlue(p) != BlueOf(c);
            lit += c != 0;
        }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(lit, 1000) << "the stars are in the picture";
}

// Opening the panel only proposes a name. The "Stars" folder is made when the action button is
// pressed, so after a cancel there is neither a folder nor a message about one.
TEST_F(StarFilesTest, CancelHidesThePanelAndWritesNothing) {
    w->action("mnuSaveStar")->trigger();
    ASSERT_TRUE(w->group("frameSaveBMP")->isVisible());
    QTest::mouseClick(w->button("cmdCancel"), Qt::LeftButton);
    EXPECT_FALSE(w->group("frameSaveBMP")->isVisible());
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(QDir(QString::fromStdString(stars())).exists());
}

TEST_F(StarFilesTest, NoToTheBitmapQuestionLeavesTheBoxClearAndTheAnimationUntouched) {
    w->runClick("cmdExtras");
    // The orbit has to be running before the question comes up, or drawing no frames meanwhile
    // would prove nothing.
    w->timer("Timer1")->start();
    thinkOver("Bitmaps", MsgAnswer::No);
    const long refreshes = w->refreshCount();
    QTest::mouseClick(w->check("chkBMP"), Qt::LeftButton);

    ASSERT_EQ(messages.size(), 1u);
    // One revolution at 5 degrees: 72 files of 54 + (3 W padded to 4) H bytes.
    const int W = w->state().StarView.ScaleWidth(), H = w->state().StarView.ScaleHeight();
    char size[32];
    // Integer division does the padding: with W = 5 a row has 15 bytes, and (15 + 3) / 4 * 4 gives
    // 16. Megabytes are counted as 1e6 bytes and shown with one decimal, as in the message.
    std::snprintf(size, sizeof size, "%.1f", 72 * (54.0 + ((3 * W + 3) / 4 * 4) * H) / 1e6);
    EXPECT_EQ(messages[0].text, std::string("A series of 72 Bitmaps images (about ") + size +
                                    " MB) will now be created in the application directory.\n"
                                    "You can then convert these images into an animated GIF with an image "
                                    "program of your choice.\n"
                                    "Do you want create Bitmap files?");
    EXPECT_EQ(messages[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(messages[0].icon, MsgIcon::Question);
    EXPECT_EQ(messages[0].title, "Bitmaps");
    // The orbit waited for the answer, and runs on after it.
    EXPECT_EQ(framesWhileAsking, 0);
    EXPECT_EQ(w->state().Answer, MsgAnswer::No);
    EXPECT_FALSE(w->check("chkBMP")->isChecked());
    EXPECT_FALSE(w->state().chkBMP);
    EXPECT_TRUE(w->check("AnimCheck")->isChecked());
    EXPECT_TRUE(w->timer("Timer1")->isActive());
    EXPECT_EQ(w->refreshCount(), refreshes);
    EXPECT_FALSE(QDir(dir.path() + "/Animation").exists());
    // The count has to rise again now, which shows that the 0 during the question came from
    // waiting and not from a timer that had stopped.
    const long frames = w->framesDrawn();
    QTest::qWait(50);
    EXPECT_GT(w->framesDrawn(), frames);
    w->timer("Timer1")->stop();
}

TEST_F(StarFilesTest, SaveAnimationArmsASeriesThatEndsAfterOneRevolution) {
    w->box("txtAnimSpeed")->setText("20");  // 18 frames a revolution
    // A phase other than 0, set in the state directly, so that the return to 0 checked below is
    // really a change.
    w->state().Eta = 2;
    const long refreshes = w->refreshCount();

    w->action("mnuSaveAnimation")->trigger();

    EXPECT_TRUE(w->frame("TestingAreaFrame")->isVisible());
    EXPECT_TRUE(w->view("PicturePlot")->isVisible());  // the panel is a window beside it
    // The question comes first and the folder message second, since the folder is created only
    // once the series is agreed to.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].title, "Bitmaps");
    const std::string folder = (dir.path() + "/Animation").toStdString();
    EXPECT_EQ(messages[1].text, "An Animation folder has been created at " + folder + ".");
    EXPECT_EQ(messages[1].buttons, MsgButtons::OK);
    EXPECT_TRUE(QDir(QString::fromStdString(folder)).exists());
    EXPECT_TRUE(w->check("chkBMP")->isChecked());
    EXPECT_TRUE(w->check("AnimCheck")->isChecked());
    // The box shows the phase in degrees with the degree sign, while state().Eta is in radians; at
    // 0 both read the same.
    EXPECT_EQ(textOf(w->box("txtEta")), "0\u00B0");
    EXPECT_EQ(w->state().Eta, 0);
    EXPECT_EQ(w->refreshCount(), refreshes + 1);
    EXPECT_EQ(w->label("lblMessage")->text().toStdString(), "Creating Bitmaps");

    // The animation tick writes the frames and ends the series.
    w->timer("Timer1")->start();
    ASSERT_TRUE(runUntilMessage("All of the Bitmaps have been created."));
    const QStringList files =
        QDir(QString::fromStdString(folder)).entryList({"frame*.bmp"}, QDir::Files, QDir::Name);
    // At 20 degrees a step, 020 to 340 makes 17 files, and the frame at 000 that closes the
    // revolution is the 18th.
    EXPECT_EQ(files.size(), 18);  // frame020 .. frame340, then frame000
    EXPECT_TRUE(files.contains("frame000.bmp"));
    EXPECT_TRUE(files.contains("frame340.bmp"));
    EXPECT_FALSE(w->check("chkBMP")->isChecked());
    EXPECT_FALSE(w->check("AnimCheck")->isChecked());

    // With the orbit stopped, arming again starts it; the folder is there now.
    messages.clear();
    // Clicks the box itself this time instead of using the menu. The end of the series cleared it,
    // so this click ticks it and asks the question again.
    QTest::mouseClick(w->check("chkBMP"), Qt::LeftButton);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "Bitmaps");
    EXPECT_TRUE(w->check("AnimCheck")->isChecked());
    // runUntilMessage stopped the timer, so it can be active here only because arming the series
    // started it.
    EXPECT_TRUE(w->timer("Timer1")->isActive());
    w->timer("Timer1")->stop();
}

TEST_F(StarFilesTest, TheRunningOrbitWaitsForTheAnswerToTheBitmapQuestion) {
    // Made beforehand so that no folder message follows the Yes.
    QDir(dir.path()).mkdir("Animation");
    w->runClick("cmdExtras");
    w->timer("Timer1")->start();
    thinkOver("Bitmaps", MsgAnswer::Yes);
    QTest::mouseClick(w->check("chkBMP"), Qt::LeftButton);
    // Ticks during the question would have recorded frames of a series not yet
    // agreed to, and with a 5 degree step finished it within the wait.
    EXPECT_TRUE(boxWhileAsking);
    // The same wait as in the test that answers No, but here the series goes ahead, so frames
    // drawn too early would end up in it.
    EXPECT_EQ(framesWhileAsking, 0);
    EXPECT_TRUE(w->timer("Timer1")->isActive());
    EXPECT_TRUE(w->check("chkBMP")->isChecked());
    w->timer("Timer1")->stop();
}

TEST_F(StarFilesTest, SingleSpinningStarPresetOnTheExtrasTab) {
    w->runClick("cmdExtras");
    EXPECT_TRUE(w->frame("TestingAreaFrame")->isVisible());
    EXPECT_TRUE(w->view("PicturePlot")->isVisible());  // the panel is a window beside it
    EXPECT_FALSE(w->frame("HelpAreaFrame")->isVisible());
    EXPECT_TRUE(w->button("cmdExtras")->font().bold());
    EXPECT_EQ(w->button("cmdExtras")->font().pointSize(), 10);
    // The chosen tab's button is bold at 10 points; the other two must be back to plain 8 points
    // on grey.
    for (QPushButton* other : {w->button("cmdPlot"), w->button("HelpButton")}) {
        EXPECT_FALSE(other->font().bold());
        EXPECT_EQ(other->font().pointSize(), 8);
        EXPECT_EQ(other->palette().color(QPalette::Button), QColor(128, 128, 128));
    }

    const long refreshes = w->refreshCount();
    QTest::mouseClick(w->button("Command2"), Qt::LeftButton);
    EXPECT_EQ(textOf(w->box("txtRotPer")), "0.21");
    EXPECT_EQ(textOf(w->box("txtN1")), "15");
    EXPECT_TRUE(w->check("chkGran")->isChecked());
    EXPECT_FALSE(w->check("TwoStarsCheck")->isChecked());
    // Granulation and star 2 each refreshed, which applied the two texts.
    EXPECT_EQ(w->refreshCount(), refreshes + 2);
    EXPECT_EQ(w->state().LatLines, 15);
    // The box takes the rotation period in days and the state keeps seconds: 0.21 * 24 * 3600 =
    // 18144.
    EXPECT_DOUBLE_EQ(w->state().SpinPeriod, 0.21 * 24 * 3600);
    EXPECT_FALSE(w->state().TwoStarsCheck);
    EXPECT_EQ(w->state().Eta, 0);
    EXPECT_TRUE(w->frame("TestingAreaFrame")->isVisible());
}

}  // namespace
}  // namespace orv
