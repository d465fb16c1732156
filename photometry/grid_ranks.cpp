/*
 * Collects on rank 0 what the other ranks send during a split job. Each poll drains the messages
 * that have arrived, checks sender, size and kind, counts progress and hands results to a reader
 * callback; the first failure is kept and ends the gathering. Waiting is repeated polling with a
 * limit on each share's silence. The grid search's gatherer supplies the size limit and a reader
 * that fills its own results.
 */
#include "photometry/grid_ranks.h"

#include <thread>

namespace orv {

std::string ShareName(const std::vector<GridShare>& shares, int share, const char* units) {
    const GridShare& s = shares[static_cast<std::size_t>(share)];
    return "share " + std::to_string(share + 1) + " of " + std::to_string(shares.size()) + " (" + units + " " +
           std::to_string(s.First + 1) + " to " + std::to_string(s.Last + 1) + ")";
}

// An empty reason would read as a share that finished, so why must hold text.
std::string ShareFailureBytes(int share, const GridShare& units, const std::string& why) {
    return GridShareResultBytes({share, units, why, {}});
}

// The vectors are sized from shares_, which is declared before them, because the parameter has
// been moved from by then. The silence clocks start here, and units is kept as a pointer, so its
// text must outlive the gatherer.
RankShareGatherer::RankShareGatherer(MpiRanks& ranks, std::vector<GridShare> shares, const char* units,
                                     std::function<long(int)> maxBytes, Reader read)
    : ranks_(ranks),
      shares_(std::move(shares)),
      units_(units),
      maxBytes_(std::move(maxBytes)),
      read_(std::move(read)),
      received_(shares_.size(), false),
      heard_(shares_.size(), false),
      lastHeard_(shares_.size(), std::chrono::steady_clock::now()) {
    if (!received_.empty()) received_[0] = true;  // rank 0's own share
}

bool RankShareGatherer::fail(int share, const std::string& why) {
    failedShare_ = share;
    error_ = ShareName(shares_, share, units_) + " " + why;
    return false;
}

bool RankShareGatherer::poll() {
    if (failedShare_ >= 0) return false;
    // The receiving call needs a limit before the sender is known, so it gets the largest; the
    // sender's own limit is checked below.
    long largest = 0;
    for (std::size_t k = 0; k < shares_.size(); ++k) largest = std::max(largest, maxBytes_(static_cast<int>(k)));
    MpiRanks::Message m;
    while (ranks_.poll(largest, m)) {
        const int k = m.fromRank;
        // Rank k runs share k; a rank beyond the shares has nothing to say.
        if (k <= 0 || k >= static_cast<int>(shares_.size())) {
            // There is no valid share to name, but any value from 0 up marks the gathering as
            // failed, so later polls return false at once.
            failedShare_ = 0;
            error_ = "rank " + std::to_string(k) + ", which has no share, sent a message";
            return false;
        }
        const std::size_t at = static_cast<std::size_t>(k);
        if (m.tooLong || m.bytes.size() > static_cast<std::size_t>(maxBytes_(k)))
            return fail(k, "sent a message too long for its share");
        if (received_[at]) return fail(k, "sent a message after its result");
        lastHeard_[at] = std::chrono::steady_clock::now();
        heard_[at] = true;
        if (m.tag == ShareProgressTag) {
            if (m.bytes != std::to_string(k)) return fail(k, "sent progress for another share");
            ++unitsDone_;
            continue;
        }
        if (m.tag != ShareResultTag) return fail(k, "sent a message of an unknown kind");
        std::string failure, why;
        if (!read_(k, m.bytes, failure, why)) {
            failedShare_ = k;
            error_ = why;
            return false;
        }
        // Set before the failure is looked at, so received() is also true for a share that
        // reported one.
        received_[at] = true;
        if (!failure.empty()) return fail(k, "failed: " + failure);
    }
    return true;
}

bool RankShareGatherer::waitForAll(std::chrono::duration<double> silence,
                                   std::chrono::duration<double> catchUpPerUnit) {
    for (;;) {
        // Polling comes first so that messages already waiting renew lastHeard_ before any share
        // is judged silent.
        if (!poll()) return false;
        bool all = true;
        const auto now = std::chrono::steady_clock::now();
        for (std::size_t k = 1; k < shares_.size(); ++k) {
            if (received_[k]) continue;
            all = false;
            auto allowance = silence;
            // With silence 60 s, catch-up 0.5 s per unit and First 30, the share has 75 s until
            // its first message and 60 s between messages after that.
            if (!heard_[k]) allowance += catchUpPerUnit * static_cast<double>(shares_[k].First);
            if (now - lastHeard_[k] > allowance)
                return fail(static_cast<int>(k),
                            "sent nothing for " +
                                std::to_string(static_cast<long>(
                                    std::chrono::duration<double>(now - lastHeard_[k]).count())) +
                                " s, so the work was given up");
        }
        if (all) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

long GridShareResultMaxBytes(const GridShare& share, int reports) {
    const long points = share.Last - share.First + 1;
    // First and Last are both included: 30 points and 2 reports allow 1048576 + 524288 + 15360 =
    // 1588224 bytes.
    return 1048576L + 262144L * reports + 512L * points;
}

// The reader keeps this object's address and writes into results_, so the gatherer must not be
// copied or moved once built. The shares and the axis are captured by value and may go away.
GridShareGatherer::GridShareGatherer(MpiRanks& ranks, const std::vector<GridShare>& shares, const GridAxis& cols,
                                     int reportsPerShare)
    : results_(shares.size()),
      gather_(
          ranks, shares, "points",
          [shares, reportsPerShare](int k) {
              return GridShareResultMaxBytes(shares[static_cast<std::size_t>(k)], reportsPerShare);
          },
          [this, shares, cols](int k, const std::string& bytes, std::string& failure, std::string& why) {
              GridShareResult& result = results_[static_cast<std::size_t>(k)];
              if (!ReadGridShareResult(bytes, k, shares[static_cast<std::size_t>(k)], cols, result, why))
                  return false;
              failure = result.failure;
              return true;
          }) {}

std::vector<GridWorkerReport> GridShareGatherer::reportsAfterShareZero() const {
    std::vector<GridWorkerReport> reports;
    // Stops at the first gap: with shares 1 and 3 in but 2 still running, only the reports of
    // share 1 are returned.
    for (std::size_t k = 1; k < results_.size() && gather_.received(static_cast<int>(k)); ++k)
        reports.insert(reports.end(), results_[k].reports.begin(), results_[k].reports.end());
    return reports;
}

}  // namespace orv
