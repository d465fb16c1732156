#include "photometry/grid_ranks.h"

#include <thread>

namespace orv {

long GridShareResultMaxBytes(const GridShare& share, int reports) {
    const long points = share.Last - share.First + 1;
    return 1048576L + 262144L * reports + 512L * points;
}

std::string GridShareName(const std::vector<GridShare>& shares, int share) {
    const GridShare& s = shares[static_cast<std::size_t>(share)];
    return "share " + std::to_string(share + 1) + " of " + std::to_string(shares.size()) +
           " (points " + std::to_string(s.First + 1) + " to " + std::to_string(s.Last + 1) + ")";
}

GridShareGatherer::GridShareGatherer(MpiRanks& ranks, std::vector<GridShare> shares, GridAxis cols,
                                     int reportsPerShare)
    : ranks_(ranks),
      shares_(std::move(shares)),
      cols_(cols),
      reportsPerShare_(reportsPerShare),
      received_(shares_.size(), false),
      heard_(shares_.size(), false),
      results_(shares_.size()),
      lastHeard_(shares_.size(), std::chrono::steady_clock::now()) {
    if (!received_.empty()) received_[0] = true;  // rank 0's own share
}

bool GridShareGatherer::fail(int share, const std::string& why) {
    failedShare_ = share;
    error_ = GridShareName(shares_, share) + " " + why;
    return false;
}

bool GridShareGatherer::poll() {
    if (failedShare_ >= 0) return false;
    MpiRanks::Message m;
    while (ranks_.poll(GridShareResultMaxBytes(shares_.back(), reportsPerShare_) * 2, m)) {
        const int k = m.fromRank;
        // Rank k runs share k; a rank beyond the shares has nothing to say.
        if (k <= 0 || k >= static_cast<int>(shares_.size())) {
            failedShare_ = 0;
            error_ = "rank " + std::to_string(k) + ", which has no share, sent a message";
            return false;
        }
        const GridShare& share = shares_[static_cast<std::size_t>(k)];
        if (m.tooLong || m.bytes.size() > static_cast<std::size_t>(GridShareResultMaxBytes(share, reportsPerShare_)))
            return fail(k, "sent a message too long for its share");
        if (received_[static_cast<std::size_t>(k)]) return fail(k, "sent a message after its result");
        lastHeard_[static_cast<std::size_t>(k)] = std::chrono::steady_clock::now();
        heard_[static_cast<std::size_t>(k)] = true;
        if (m.tag == GridProgressTag) {
            if (m.bytes != std::to_string(k)) return fail(k, "sent progress for another share");
            ++pointsDone_;
            continue;
        }
        if (m.tag != GridResultTag) return fail(k, "sent a message of an unknown kind");
        GridShareResult result;
        std::string why;
        if (!ReadGridShareResult(m.bytes, k, share, cols_, result, why)) {
            failedShare_ = k;
            error_ = why;
            return false;
        }
        results_[static_cast<std::size_t>(k)] = std::move(result);
        received_[static_cast<std::size_t>(k)] = true;
        if (!results_[static_cast<std::size_t>(k)].failure.empty())
            return fail(k, "failed: " + results_[static_cast<std::size_t>(k)].failure);
    }
    return true;
}

bool GridShareGatherer::waitForAll(std::chrono::duration<double> silence,
                                   std::chrono::duration<double> catchUpPerPoint) {
    for (;;) {
        if (!poll()) return false;
        bool all = true;
        const auto now = std::chrono::steady_clock::now();
        for (std::size_t k = 1; k < shares_.size(); ++k) {
            if (received_[k]) continue;
            all = false;
            auto allowance = silence;
            if (!heard_[k]) allowance += catchUpPerPoint * static_cast<double>(shares_[k].First);
            if (now - lastHeard_[k] > allowance)
                return fail(static_cast<int>(k),
                            "sent nothing for " +
                                std::to_string(static_cast<long>(
                                    std::chrono::duration<double>(now - lastHeard_[k]).count())) +
                                " s, so the search was given up");
        }
        if (all) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::vector<GridWorkerReport> GridShareGatherer::reportsAfterShareZero() const {
    std::vector<GridWorkerReport> reports;
    for (std::size_t k = 1; k < shares_.size() && received_[k]; ++k)
        reports.insert(reports.end(), results_[k].reports.begin(), results_[k].reports.end());
    return reports;
}

}  // namespace orv
