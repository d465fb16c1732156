#pragma once
// The "Fold Time Series" panel: a time series as observers get it (a text or
// CSV table of times and magnitudes or fluxes, or a Kepler or TESS FITS light
// curve) folded on its orbit and handed to the window as an observed light
// curve, so that the comparison, the grid search and the Fit panel see it as
// any loaded phase,magnitude file.
//
// The period and the epoch of primary minimum are typed, or found: "Find
// Period" runs the phase dispersion search (photometry/period_search.h) on a
// thread of its own (a long series over years takes a while; the button
// stops it meanwhile) and draws its periodogram with the chosen period
// marked; an empty Epoch box is filled from the deepest minimum. "Use" folds
// (and bins, when Bins is given), writes the folded curve as "Folded" + date
// and time + ".csv" in the application directory and asks the window to load
// that file.
//
// The panel knows nothing of the window: what it needs passes through the
// functions below, set by the window.
#include <QFrame>
#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "photometry/folding.h"
#include "photometry/period_search.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace orv {

// The periodogram of a search: theta against the period on a logarithmic
// axis (smaller theta is a tighter fold), the marked period as a red line.
class PeriodogramView : public QWidget {
public:
    explicit PeriodogramView(QWidget* parent);
    void setSearch(const PeriodSearchResult& r);
    void setMarkedPeriod(double periodDays);  // 0: none
    const PeriodSearchResult& search() const { return search_; }
    double markedPeriod() const { return marked_; }
    // The horizontal pixel of a period within the widget (the plot's own
    // mapping; -1 without a periodogram or outside its range).
    double xOfPeriod(double periodDays) const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    PeriodSearchResult search_;
    double marked_ = 0;
    double minLog_ = 0, maxLog_ = 0;  // log10 of the period range drawn
};

class FoldPanel : public QFrame {
public:
    explicit FoldPanel(QWidget* window);
    ~FoldPanel() override;

    // Set by the window: loads a phase,magnitude file as "Load" does; false
    // when the window refused it (the window says why).
    std::function<bool(const std::string& path)> loadCurve;
    // A file dialog for an open file; empty when the user cancelled.
    std::function<std::string(const std::string& startFolder)> chooseFile;

    QLineEdit* txtSeriesName = nullptr;
    QPushButton* cmdBrowseSeries = nullptr;
    QLineEdit* txtTimeColumn = nullptr;
    QLineEdit* txtValueColumn = nullptr;
    QLineEdit* txtErrorColumn = nullptr;
    QComboBox* cmbUnit = nullptr;  // "By Column Name", "Magnitudes", "Fluxes"
    QLineEdit* txtPeriod = nullptr;
    QLineEdit* txtEpoch = nullptr;
    QLineEdit* txtMinPeriod = nullptr;
    QLineEdit* txtMaxPeriod = nullptr;
    QLineEdit* txtBins = nullptr;
    QPushButton* cmdFindPeriod = nullptr;
    QPushButton* cmdUse = nullptr;
    QPushButton* cmdCloseFold = nullptr;
    PeriodogramView* periodogram = nullptr;
    QPlainTextEdit* txtPeaks = nullptr;
    QLabel* lblFoldStatus = nullptr;
    std::string writtenFile;  // the folded file of the last "Use"

    void cmdFindPeriod_Click();  // starts the search, or stops the one running
    void cmdUse_Click();
    bool searchRunning() const { return worker_.joinable(); }
    // Ends a running search and waits for its thread; nothing when idle.
    void stopSearch();

private:
    void cmdBrowseSeries_Click();
    void say(const QString& text);
    void finishSearch(const PeriodSearchResult& found, const EpochResult& epoch, const std::string& report,
                      const PeriodSearchOptions& options);
    void setSearching(bool on);

    std::thread worker_;
    std::atomic<bool> stop_{false};
};

}  // namespace orv
