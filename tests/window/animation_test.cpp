// The animation tick, the bitmap series it records and the light-curve file it
// completes, driven by the window's own timer.
#include <QDir>
#include <QImage>
#include <QFile>
#include <filesystem>

#include "core/number_format.h"
#include "window_fixture.h"

namespace orv {
namespace {

class AnimationTest : public WindowTest {
protected:
    // Runs the animation timer until done() holds or the time runs out.
    bool runUntil(const std::function<bool()>& done, int ms = 60000) {
        QElapsedTimer clock;
        clock.start();
        w->Timer1->start();
        while (!done() && clock.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        w->Timer1->stop();
        return done();
    }
    // Arms the series directly (the arming command's question and folder
    // message are tested with that command) on a small star view, so that a
    // revolution of files stays small.
    void armBitmapSeries() {
        QDir(dir.path()).mkdir("Animation");
        const QSignalBlocker block(w->chkBMP);
        w->chkBMP->setChecked(true);
        w->s.chkBMP = true;
        w->Picture1->resize(60, 40);
        w->Picture1->syncSurfaceSize();
    }
    QStringList frameFiles() {
        return QDir(dir.path() + "/Animation").entryList({"frame*.bmp"}, QDir::Files, QDir::Name);
    }
};

TEST_F(AnimationTest, FiveDegreeSeriesWritesSeventyTwoFramesAndStops) {
    armBitmapSeries();
    ASSERT_TRUE(runUntil([&] { return !w->s.chkBMP; }));
    QStringList files = frameFiles();
    ASSERT_EQ(files.size(), 72);
    EXPECT_EQ(files.front(), "frame000.bmp");
    EXPECT_EQ(files[1], "frame005.bmp");
    EXPECT_EQ(files.back(), "frame355.bmp");
    EXPECT_FALSE(files.contains("frame360.bmp"));
    EXPECT_FALSE(w->chkBMP->isChecked());
    EXPECT_FALSE(w->AnimCheck->isChecked());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "All of the Bitmaps have been created.");
    EXPECT_EQ(messages[0].buttons, MsgButtons::OK);
    // The last tick drew the frame at exactly 0 but showed the unwrapped angle.
    EXPECT_EQ(w->s.Eta, 0);
    EXPECT_EQ(textOf(w->txtEta), "360\u00B0");
    // Each file is a bitmap of the star view's size.
    const int width = w->s.StarView.ScaleWidth(), height = w->s.StarView.ScaleHeight();
    EXPECT_EQ(QFile(dir.path() + "/Animation/frame090.bmp").size(), 54 + (width * 3 + 3) / 4 * 4 * height);
    QImage back(dir.path() + "/Animation/frame090.bmp");
    EXPECT_EQ(back.size(), QSize(width, height));
}

TEST_F(AnimationTest, OneDegreeSeriesSavesFrame360BeforeTheWrap) {
    w->txtAnimSpeed->setText("1");
    armBitmapSeries();
    ASSERT_TRUE(runUntil([&] { return !w->s.chkBMP; }));
    QStringList files = frameFiles();
    EXPECT_EQ(files.size(), 361);  // frame001 .. frame360, then frame000
    ASSERT_TRUE(files.contains("frame360.bmp"));
    ASSERT_TRUE(files.contains("frame000.bmp"));
    namespace fs = std::filesystem;
    const fs::path folder = dir.path().toStdString() + "/Animation";
    EXPECT_LE(fs::last_write_time(folder / "frame359.bmp"), fs::last_write_time(folder / "frame360.bmp"));
    EXPECT_LE(fs::last_write_time(folder / "frame360.bmp"), fs::last_write_time(folder / "frame000.bmp"));
}

TEST_F(AnimationTest, ClearedAnimateBoxPausesTheOrbit) {
    w->AnimCheck->setChecked(false);
    EXPECT_TRUE(w->Timer1->isActive());  // its handler enables the timer whatever the state
    w->Timer1->stop();
    long frames = w->FramesDrawn;
    w->Timer1_Timer();
    EXPECT_EQ(w->FramesDrawn, frames);
    EXPECT_EQ(w->s.Eta, 0);
}

TEST_F(AnimationTest, EclipseLabelsAppearAtTheConjunctions) {
    EXPECT_EQ(w->lblPercent1->text(), "");
    ASSERT_TRUE(runUntil([&] { return textOf(w->txtEta) == "95\u00B0"; }));
    const std::string first = w->lblPercent1->text().toStdString();
    EXPECT_EQ(first.rfind("1st Eclipse: ", 0), 0u) << first;
    EXPECT_EQ(first.substr(first.size() - 6), "% Drop");
    EXPECT_EQ(w->lblPercent2->text(), "");
    ASSERT_TRUE(runUntil([&] { return textOf(w->txtEta) == "275\u00B0"; }));
    EXPECT_EQ(w->lblPercent2->text().toStdString().rfind("2nd Eclipse: ", 0), 0u);
    // The two equal stars of the default system, one behind the other: a real dip.
    const double drop = parseLeading(first.substr(13));
    EXPECT_GT(drop, 0);
    EXPECT_LT(drop, 100);
    // A refresh empties both labels.
    w->Refresh_Click();
    EXPECT_EQ(w->lblPercent1->text(), "");
    EXPECT_EQ(w->lblPercent2->text(), "");
}

TEST_F(AnimationTest, LightCurveSaveWithASingleFilterCompletesAfterOneRevolution) {
    answers = {MsgAnswer::OK, MsgAnswer::OK};  // folder created; go ahead
    QTest::mouseClick(w->chkSave, Qt::LeftButton);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text.rfind("A 'LightCurves' folder has been created at ", 0), 0u);
    EXPECT_EQ(messages[1].title, "Light Curves");
    EXPECT_EQ(messages[1].buttons, MsgButtons::OKCancel);
    EXPECT_EQ(messages[1].icon, MsgIcon::Question);
    EXPECT_EQ(w->s.LCChannel, 0);  // the filter "L" measures its own channel
    EXPECT_EQ(w->lblMessage->text(), "Creating Light Curves");
    ASSERT_TRUE(runUntil([&] { return !w->s.chkSave; }));
    EXPECT_FALSE(w->chkSave->isChecked());
    EXPECT_FALSE(w->AnimCheck->isChecked());
    ASSERT_EQ(messages.size(), 3u);
    const std::string path = (dir.path() + "/LightCurves/orvande1.csv").toStdString();
    EXPECT_EQ(messages[2].text, "The light curves have been saved to " + path + ".");
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = f.readAll().split('\n');
    EXPECT_EQ(lines[0], "Phase, Red, Green, Blue, Luminance\r");
    // 72 measured phases per pass at 5 degrees, two passes, a header and the
    // empty piece after the last line end.
    EXPECT_EQ(lines.size(), 1 + 2 * 72 + 1);
    EXPECT_TRUE(lines[1].startsWith("-0.25, "));
}

TEST_F(AnimationTest, CancellingTheArmingQuestionLeavesTheBoxClear) {
    answers = {MsgAnswer::OK, MsgAnswer::Cancel};
    long refreshes = w->RefreshCount;
    w->chkSave->setChecked(true);
    EXPECT_FALSE(w->chkSave->isChecked());
    EXPECT_FALSE(w->s.chkSave);
    EXPECT_EQ(w->RefreshCount, refreshes);
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

TEST_F(AnimationTest, TheOrbitWaitsWhileTheArmingQuestionIsOpen) {
    std::vector<bool> tickingDuringQuestions;
    SetMessageAnswerer([&](const MessageRecord& m) {
        tickingDuringQuestions.push_back(w->Timer1->isActive());
        return m.buttons == MsgButtons::YesNo ? MsgAnswer::Yes : MsgAnswer::OK;
    });
    w->Timer1->start();
    w->chkSave->setChecked(true);
    ASSERT_EQ(tickingDuringQuestions.size(), 2u);  // folder created; the question
    EXPECT_FALSE(tickingDuringQuestions[0]);
    EXPECT_FALSE(tickingDuringQuestions[1]);
    EXPECT_TRUE(w->Timer1->isActive());  // and runs again afterwards
}

}  // namespace
}  // namespace orv
