// The atlas list, the slide show and the random binary.
#include "core/number_format.h"
#include "window_fixture.h"

namespace orv {
namespace {

void clickItem(QListWidget* list, int row) {
    QListWidgetItem* item = list->item(row);
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

std::vector<std::string> sixBoxes(WindowDriver w) {
    return {w.box("Qratio")->text().toStdString(),     w.box("txtIota")->text().toStdString(),
            w.box("txtTemp1")->text().toStdString(),   w.box("txtTemp2")->text().toStdString(),
            w.box("txtRadius1")->text().toStdString(), w.box("txtRadius2")->text().toStdString()};
}

TEST_F(WindowTest, AtlasListHoldsTheCatalogueInIndexOrderWithItsSources) {
    ASSERT_EQ(w->list("StarNameList")->count(), 324);
    EXPECT_EQ(w->list("StarNameList")->item(0)->text(), "44i Boo (3)");
    EXPECT_EQ(w->list("StarNameList")->item(323)->text(), "FZ Ori (Tolven)");
    EXPECT_EQ(w->list("StarNameList")->item(239)->text(), "TX UMa  (253)");
    EXPECT_FALSE(w->list("StarNameList")->isSortingEnabled());
    EXPECT_EQ(w->list("StarNameList")->item(0)->toolTip(), "Catalogue values of this atlas");
    for (int i = 0; i < 324; ++i) ASSERT_FALSE(w->list("StarNameList")->item(i)->toolTip().isEmpty()) << i;
}

TEST_F(WindowTest, SelectingAnEntryFillsTheSixBoxesAndRefreshesOnce) {
    w->box("Qratio")->setText("2");
    w->box("txtLimb1")->setText("0.3");
    long refreshes = w->refreshCount();
    clickItem(w->list("StarNameList"), 4);  // "ER Cep (7)"
    EXPECT_EQ(sixBoxes(*w), (std::vector<std::string>{"0.47", "80", "5250", "5250", "0.422", "0.298"}));
    EXPECT_EQ(textOf(w->box("txtLimb1")), "0.3");  // only the six boxes change
    EXPECT_EQ(w->refreshCount(), refreshes + 1);
    // The box receives the catalogue value; the refresh that follows then
    // corrects it to the smallest polar radius it accepts.
    QStringList texts;
    QObject::connect(w->box("txtRadius2"), &QLineEdit::textChanged, [&](const QString& t) { texts << t; });
    clickItem(w->list("StarNameList"), 7);  // "V1727 Cyg (10)"
    EXPECT_EQ(texts, (QStringList{"0.0005", "0.01"}));
}

TEST_F(WindowTest, ListTextMatchingNoEntryChangesNothingButRefreshes) {
    w->list("StarNameList")->setCurrentItem(nullptr);
    auto before = sixBoxes(*w);
    long refreshes = w->refreshCount();
    w->runClick("StarNameList");
    EXPECT_EQ(sixBoxes(*w), before);
    EXPECT_EQ(w->refreshCount(), refreshes + 1);
}

TEST_F(WindowTest, SlideShowStepsThroughTheAtlasAndWraps) {
    w->check("chkSpherical")->setChecked(false);
    w->box("txtN1")->setText("10");
    QTest::mouseClick(w->button("SlideShow"), Qt::LeftButton);
    EXPECT_EQ(w->button("SlideShow")->text(), "Stop Slide Show");
    EXPECT_EQ(textOf(w->box("txtN1")), "15");
    EXPECT_FALSE(w->check("AnimCheck")->isChecked());
    EXPECT_FALSE(w->check("chkPhotometry")->isChecked());
    EXPECT_TRUE(w->check("chkSpherical")->isChecked());
    EXPECT_EQ(textOf(w->box("txtEta")), "0\u00B0");
    EXPECT_TRUE(w->label("lblSlideShow")->isVisible());
    EXPECT_TRUE(w->timer("Timer2")->isActive());
    EXPECT_EQ(w->timer("Timer2")->interval(), 2000);

    // The first slide after start-up is entry 2; the timer brings it.
    w->timer("Timer2")->setInterval(5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->state().SlideEntry == 2; }, 5000));
    w->timer("Timer2")->stop();
    // Back to the design interval, so that no tick of the restarted show can
    // arrive while its refresh lets events run (a slow build takes over 5 ms).
    w->timer("Timer2")->setInterval(2000);
    EXPECT_EQ(w->label("lblSlideShow")->text(), "AD Cnc (4)");
    EXPECT_EQ(textOf(w->box("Qratio")), "1.299");

    w->state().SlideEntry = 323;
    w->slideShowTick();
    EXPECT_EQ(w->label("lblSlideShow")->text(), "FZ Ori (Tolven)");
    w->slideShowTick();
    EXPECT_EQ(w->label("lblSlideShow")->text(), "44i Boo (3)");
    EXPECT_EQ(w->state().SlideEntry, 1);

    // Stopping puts "15" into the box too, does not refresh, and keeps the place.
    w->box("txtN1")->setText("9");
    long refreshes = w->refreshCount();
    QTest::mouseClick(w->button("SlideShow"), Qt::LeftButton);
    EXPECT_EQ(w->button("SlideShow")->text(), "Start Slide Show");
    EXPECT_EQ(textOf(w->box("txtN1")), "15");
    EXPECT_EQ(w->refreshCount(), refreshes);
    EXPECT_FALSE(w->label("lblSlideShow")->isVisible());
    EXPECT_FALSE(w->timer("Timer2")->isActive());
    w->slideShowTick();  // a late tick with the show stopped does nothing
    EXPECT_EQ(w->state().SlideEntry, 1);
    QTest::mouseClick(w->button("SlideShow"), Qt::LeftButton);
    w->slideShowTick();
    EXPECT_EQ(w->label("lblSlideShow")->text(), "AD Cnc (4)");
}

// The caption the random command writes (a neck solve of the refresh that
// follows may replace it with its diagnostic).
std::string randomCaption(WindowDriver w) {
    std::vector<std::string> titles;
    auto c = QObject::connect(&w.window(), &QWidget::windowTitleChanged,
                              [&](const QString& t) { titles.push_back(t.toStdString()); });
    w.action("mnuRandomBinaryStar")->trigger();
    QObject::disconnect(c);
    return titles.empty() ? std::string() : titles.front();
}

TEST_F(WindowTest, RandomBinaryStaysInTheAtlasAndRepeatsFromStartToStart) {
    std::vector<int> first;
    for (int n = 0; n < 20; ++n) {
        const std::string caption = randomCaption(*w), product = MainWindow::ProductCaption();
        ASSERT_EQ(caption.rfind(product, 0), 0u) << caption;
        int k = std::stoi(caption.substr(product.size()));
        ASSERT_GE(k, 1);
        ASSERT_LE(k, 324);
        EXPECT_EQ(caption, product + std::to_string(k) + " - " + w->state().AtlasName[k]);  // number and name
        EXPECT_EQ(textOf(w->box("txtIota")), formatGeneral(w->state().AtlasIncl[k]));
        first.push_back(k);
    }
    // A new start of the program gives the same sequence.
    w.reset();
    window.reset();
    resetRandomForTesting();
    window = std::make_unique<MainWindow>();
    w.emplace(*window);
    w->start();
    w->timer("Timer1")->stop();
    for (int k : first)
        EXPECT_EQ(randomCaption(*w),
                  MainWindow::ProductCaption() + std::to_string(k) + " - " + w->state().AtlasName[k]);
}

}  // namespace
}  // namespace orv
