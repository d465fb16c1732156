/*
 * Spreads the starts of a fit over MPI ranks and merges their outcomes on rank 0. Each rank with a
 * share runs its own starts; the others send theirs to rank 0 as JSON, which is checked against
 * the expected share before it is used. Rank 0 works on its own share too and looks for messages
 * between starts, then waits for the rest and finishes the fit. Only rank 0 can return a result.
 */
#include "photometry/fit_ranks.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <charconv>
#include <chrono>
#include <system_error>

#include "photometry/grid_ranks.h"

namespace orv {
namespace {

// Gives the shortest text that reads back as the same double, so a cost or parameter crosses
// between ranks unchanged. It is sent as a string because JSON numbers cannot express infinity.
QString exact(double v) {
    char text[40];
    const auto end = std::to_chars(text, text + sizeof text, v).ptr;
    return QString::fromLatin1(text, static_cast<qsizetype>(end - text));
}

// from_chars reads "inf" and "-inf" as to_chars writes them.
bool readExact(const QJsonValue& value, double& v) {
    const std::string text = value.toString().toStdString();
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be consumed, so "1.5x" is refused. A JSON value that is not a string
    // arrives here as empty text and is refused as well.
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::string FitShareResultBytes(const FitShareResult& result) {
    QJsonArray outcomes;
    for (const StartOutcome& o : result.outcomes) {
        QJsonArray x;
        for (double v : o.x) x.append(exact(v));
        outcomes.append(QJsonObject{{"start", o.start},
                                    {"x", x},
                                    {"cost", exact(o.cost)},
                                    {"evaluations", o.evaluations},
                                    {"stopReason", QString::fromStdString(o.stopReason)}});
    }
    const QJsonObject root{{"share", result.share},
                           {"first", static_cast<double>(result.starts.First)},
                           {"last", static_cast<double>(result.starts.Last)},
                           {"failure", QString::fromStdString(result.failure)},
                           {"outcomes", outcomes}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact).toStdString();
}

// Result is overwritten once the envelope is accepted, so after a later false return it may hold
// some of the outcomes.
bool ReadFitShareResult(const std::string& bytes, int share, const GridShare& expected, int parameters,
                        FitShareResult& result, std::string& error) {
    QJsonObject root;
    std::string which;
    if (!ReadShareEnvelope(bytes, share, expected, "starts", root, which, error)) return false;
    result = FitShareResult{share, expected, root["failure"].toString().toStdString(), {}};
    // The start number the next outcome must carry. For a share 3..5 the outcomes have to be 3, 4,
    // 5; a gap, a repeat or a swap breaks the match.
    long next = expected.First;
    for (const QJsonValue& v : root["outcomes"].toArray()) {
        const QJsonObject o = v.toObject();
        StartOutcome outcome;
        outcome.start = o["start"].toInt(-1);
        // A missing or non-integer count reads as -1, which the test on the numbers below refuses.
        outcome.evaluations = o["evaluations"].toInt(-1);
        outcome.stopReason = o["stopReason"].toString().toStdString();
        const QJsonArray x = o["x"].toArray();
        bool numbers = readExact(o["cost"], outcome.cost) && x.size() == parameters && outcome.evaluations >= 0;
        for (const QJsonValue& value : x) {
            outcome.x.push_back(0);
            numbers = numbers && readExact(value, outcome.x.back());
        }
        // The second condition stops a message that runs on past its share even when the numbering
        // is consecutive.
        if (outcome.start != next || next > expected.Last || !numbers) {
            error = which + " sent outcomes that are not its own starts in order";
            return false;
        }
        ++next;
        result.outcomes.push_back(std::move(outcome));
    }
    // A share that reports a failure may stop early, so completeness is demanded only when there
    // is none.
    if (result.failure.empty() && next != expected.Last + 1) {
        error = which + " did not send every start of its share";
        return false;
    }
    return true;
}

// A null result has two meanings: on ranks other than 0 it is the normal end and error stays
// empty, while on rank 0 it comes with the gatherer's error.
std::optional<FitResult> FitOverRanks(MpiRanks& ranks, const FitRequest& request, const ObservedLightCurve& obs,
                                      const OptimiserProgress& progress, std::string& error) {
    error.clear();
    const int starts = std::max(1, request.starts);
    const std::vector<GridShare> shares = SplitGrid(starts, ranks.size());
    const int k = ranks.rank();
    if (k >= static_cast<int>(shares.size())) return std::nullopt;  // more ranks than starts
    const GridShare share = shares[static_cast<std::size_t>(k)];
    const int parameters = static_cast<int>(FitParameters(request).size());

    // One slot a share, sized before the gatherer is made and never resized, so the references
    // taken into it below stay valid.
    std::vector<FitShareResult> results(shares.size());
    RankShareGatherer gather(
        ranks, shares, "starts",
        [&](int s) {
            const long count = shares[static_cast<std::size_t>(s)].Last - shares[static_cast<std::size_t>(s)].First + 1;
            // Grows with the share as its result text does: 4 starts with 5 parameters give 65536
            // + 4 * 1344 = 70912.
            return 65536L + count * (1024L + 64L * parameters);
        },
        [&](int s, const std::string& bytes, std::string& failure, std::string& why) {
            FitShareResult& r = results[static_cast<std::size_t>(s)];
            if (!ReadFitShareResult(bytes, s, shares[static_cast<std::size_t>(s)], parameters, r, why)) return false;
            // A well-formed message that reports a failed share still returns true and hands the
            // failure on separately; false is kept for a message that cannot be accepted.
            failure = r.failure;
            return true;
        });

    FitShareResult& own = results[static_cast<std::size_t>(k)];
    // Rank 0 fills its own slot in place and sends itself nothing; on the other ranks this slot is
    // what gets sent.
    own = FitShareResult{k, share, {}, {}};
    auto slowest = std::chrono::duration<double>(0);
    for (long s = share.First; s <= share.Last; ++s) {
        const auto began = std::chrono::steady_clock::now();
        own.outcomes.push_back(RunFitStart(request, obs, static_cast<int>(s), nullptr,
                                           k == 0 ? progress : OptimiserProgress{}));
        slowest = std::max(slowest, std::chrono::duration<double>(std::chrono::steady_clock::now() - began));
        // Reporting after each start tells rank 0 that the share is moving. Rank 0 polls at the
        // same point, so trouble elsewhere ends its work after the current start instead of after
        // its whole share.
        if (k != 0) {
            ranks.send(0, ShareProgressTag, std::to_string(k));
        } else if (!gather.poll()) {
            error = gather.error();
            return std::nullopt;
        }
    }
    if (k != 0) {
        ranks.send(0, ShareResultTag, FitShareResultBytes(own));
        return std::nullopt;
    }
    // A share of the same size runs about as long as rank 0's own.
    const double allowance = std::max(120.0, 10 * slowest.count());
    // The allowance is ten times rank 0's slowest start but at least 120 seconds: a slowest start
    // of 5 s gives 120, one of 30 s gives 300.
    if (!gather.waitForAll(std::chrono::duration<double>(allowance), std::chrono::duration<double>(0))) {
        error = gather.error();
        return std::nullopt;
    }
    // Outcomes are collected in share order, not in order of arrival, so the merge sees the same
    // sequence whichever rank finishes first.
    std::vector<StartOutcome> outcomes;
    int evaluations = 0;
    for (const FitShareResult& r : results)
        for (const StartOutcome& o : r.outcomes) {
            outcomes.push_back(o);
            evaluations += o.evaluations;
        }
    return FinishFit(request, obs, MergeStarts(outcomes), evaluations, static_cast<int>(outcomes.size()), true,
                     nullptr, outcomes);
}

}  // namespace orv
