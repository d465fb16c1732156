/*
 * Cuts the points of a grid search into shares and chunks, carries their results as JSON, and
 * composes the one error-grid file from them. Points are numbered row by row, i (cols.Steps + 1) +
 * j, and every check of order and completeness rests on that number. A GridWorkerReportWriter
 * keeps a report file of one JSON object per line, which ReadGridWorkerChunks reads back; a
 * share's result travels instead as a single JSON object. JoinGridChunks puts chunks in grid
 * order, and composeGridFile then accepts reports only while their points and boxes follow on
 * without a break.
 */
#include "photometry/grid_split.h"

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/safe_file.h"

namespace orv {
namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }
// A missing or non-text value gives an empty string, so an absent field reads the same as an empty
// one.
std::string s(const QJsonValue& v) { return v.toString().toStdString(); }

QJsonObject pointJson(const GridPointRecord& p) {
    return QJsonObject{{"i", p.i}, {"j", p.j}, {"cell", q(p.cell)}, {"completedAt", q(p.completedAt)}};
}

// The report without its points.
QJsonObject reportHeadJson(const GridWorkerReport& report) {
    return QJsonObject{{"startBoxes", q(report.startBoxes)},
                       {"endBoxes", q(report.endBoxes)},
                       {"parameters", q(report.parameters)}};
}

QJsonObject reportJson(const GridWorkerReport& report) {
    QJsonArray points;
    for (const GridPointRecord& p : report.points) points.append(pointJson(p));
    QJsonObject o = reportHeadJson(report);
    o["points"] = points;
    return o;
}

// Nothing is checked here: a missing number becomes 0 and a missing text empty.
// ReadGridShareResult tests the points afterwards.
GridWorkerReport reportFromJson(const QJsonObject& root) {
    GridWorkerReport report;
    report.startBoxes = s(root["startBoxes"]);
    report.endBoxes = s(root["endBoxes"]);
    report.parameters = s(root["parameters"]);
    for (const QJsonValue& v : root["points"].toArray()) {
        const QJsonObject o = v.toObject();
        report.points.push_back({o["i"].toInt(), o["j"].toInt(), s(o["cell"]), s(o["completedAt"])});
    }
    return report;
}

// The file from the reports, in order, as far as the points run on from the
// first one and each share starts from the boxes its neighbour ended with.
// Returns the number of points composed; error says why it stopped early.
long composeGridFile(const std::vector<GridWorkerReport>& reports, const GridAxis& rows,
                     const GridAxis& cols, const std::tm& start, std::string& text,
                     std::string& error) {
    // The heading and legend are set first, so text is a valid beginning of the file even when no
    // point follows.
    text = GridHeadingLine(start) + "\r\n" + GridLegend + "\r\n";
    long expected = 0;
    for (std::size_t w = 0; w < reports.size(); ++w) {
        // A point's result can depend on the boxes left by the point before it, so a seam counts
        // as one continuous search only if the boxes on both sides agree.
        if (w > 0 && reports[w].startBoxes != reports[w - 1].endBoxes) {
            error = "worker " + std::to_string(w + 1) +
                    " did not start from the boxes its neighbour ended with";
            return expected;
        }
        for (const GridPointRecord& p : reports[w].points) {
            const long index = static_cast<long>(p.i) * (cols.Steps + 1) + p.j;
            // The column needs its own test: with cols.Steps = 10, the pair (0, 11) has the index
            // 11, the same as the proper point (1, 0).
            if (index != expected || p.j > cols.Steps || p.i > rows.Steps) {
                error = "the workers' points are not the grid's points in order";
                return expected;
            }
            ++expected;
            text += GridPointText(p.i, p.j, rows.Value(p.i), cols, reports[w].parameters, p.cell,
                                  p.completedAt);
        }
    }
    return expected;
}

}  // namespace

// The bounds come from multiplying before dividing, so each share starts right after its neighbour
// and lengths differ by at most one: 10 points for 3 jobs give 0-2, 3-5 and 6-9. No points or no
// jobs give an empty list.
std::vector<GridShare> SplitGrid(long points, int jobs) {
    std::vector<GridShare> shares;
    if (points <= 0 || jobs <= 0) return shares;
    // Never more shares than points, so that no share is empty.
    const long n = jobs < points ? jobs : points;
    for (long w = 0; w < n; ++w) shares.push_back({w * points / n, (w + 1) * points / n - 1});
    return shares;
}

// Chunks shrink as the range runs out, each taking the remaining points divided by twice the jobs,
// rounded up. For 0-9 and 2 jobs the divisor is 4 and the sizes are 3, 2, 2, 1, 1, 1. Rounding up
// keeps the size at least 1, without which the loop would not end.
std::vector<GridShare> GridChunks(const GridShare& range, int jobs) {
    std::vector<GridShare> chunks;
    const long parts = 2L * std::max(jobs, 1);
    for (long first = range.First; first <= range.Last;) {
        const long remaining = range.Last - first + 1;
        const long size = (remaining + parts - 1) / parts;
        chunks.push_back({first, first + size - 1});
        first += size;
    }
    return chunks;
}

// Chunks may come in any order. Neighbours whose boxes agree are merged into one report; a chunk
// that does not fit starts a new report, and composeGridFile stops at that seam because it
// compares the same boxes.
std::vector<GridWorkerReport> JoinGridChunks(std::vector<GridWorkerReport> chunks) {
    // The sort below looks at the first point of each chunk, so chunks without points must go
    // first.
    std::erase_if(chunks, [](const GridWorkerReport& c) { return c.points.empty(); });
    std::stable_sort(chunks.begin(), chunks.end(), [](const GridWorkerReport& a, const GridWorkerReport& b) {
        const GridPointRecord &p = a.points.front(), &q = b.points.front();
        return p.i != q.i ? p.i < q.i : p.j < q.j;
    });
    std::vector<GridWorkerReport> joined;
    for (GridWorkerReport& chunk : chunks) {
        GridWorkerReport* last = joined.empty() ? nullptr : &joined.back();
        if (last && chunk.startBoxes == last->endBoxes) {
            last->points.insert(last->points.end(), std::make_move_iterator(chunk.points.begin()),
                                std::make_move_iterator(chunk.points.end()));
            // The merged report now ends where this chunk ended, which is what the next chunk's
            // start is compared with.
            last->endBoxes = std::move(chunk.endBoxes);
            if (last->parameters.empty()) last->parameters = std::move(chunk.parameters);
        } else {
            joined.push_back(std::move(chunk));
        }
    }
    return joined;
}

bool WriteGridWorkerReport(const std::string& path, const GridWorkerReport& report) {
    return GridWorkerReportWriter(path).write(report);
}

namespace {

// Compact JSON escapes line breaks inside texts, so an object stays on one line and the reader can
// split at line feeds.
std::string jsonLine(const QJsonObject& o) {
    return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString() + '\n';
}

}  // namespace

// Takes the whole chunk as it stands so far and adds only what is new: after a write with 3
// points, one with 5 appends two point lines. text_ mirrors the lines of the file, in the order
// start boxes, parameters, points, end boxes.
bool GridWorkerReportWriter::write(const GridWorkerReport& chunk) {
    // Not the chunk of the earlier writes (fewer points, other boxes, points
    // after its end): its lines are made again and the file written whole.
    const bool again = chunk.points.size() < points_ || (started_ && chunk.startBoxes != startBoxes_) ||
                       (!parameters_.empty() && chunk.parameters != parameters_) ||
                       (ended_ && (chunk.endBoxes != endBoxes_ || chunk.points.size() != points_));
    if (again) {
        // Cuts back to the start of the current chunk only; the lines of chunks closed by
        // nextChunk stay.
        text_.resize(chunkStart_);
        started_ = ended_ = false;
        parameters_.clear();
        points_ = 0;
    }
    std::string lines;
    if (!started_) {
        // Written even when the boxes are empty, because the reader takes this line as the start
        // of a chunk.
        lines += jsonLine({{"startBoxes", q(chunk.startBoxes)}});
        startBoxes_ = chunk.startBoxes;
        started_ = true;
    }
    if (parameters_.empty() && !chunk.parameters.empty()) {
        lines += jsonLine({{"parameters", q(chunk.parameters)}});
        parameters_ = chunk.parameters;
    }
    for (; points_ < chunk.points.size(); ++points_) lines += jsonLine(pointJson(chunk.points[points_]));
    if (!ended_ && !chunk.endBoxes.empty()) {
        lines += jsonLine({{"endBoxes", q(chunk.endBoxes)}});
        endBoxes_ = chunk.endBoxes;
        ended_ = true;
    }
    text_ += lines;
    std::string error;
    // Replaced lines cannot be appended, so they need the whole text. A whole write that fails
    // leaves written_ false, and the next call writes everything again.
    return again || !written_ ? (written_ = writeFileSafely(path_, text_, error))
                              : appendFileSafely(path_, lines, error);
}

// Closes the current chunk: a later rewrite goes back no further than here. The remembered boxes
// need no clearing, since they are consulted only while started_ or ended_ is set.
void GridWorkerReportWriter::nextChunk() {
    chunkStart_ = text_.size();
    started_ = ended_ = false;
    parameters_.clear();
    points_ = 0;
}

// An unreadable file leaves chunks untouched, while a bad line leaves those read before it. An
// empty file succeeds with no chunks. Indices are not compared with the grid here.
bool ReadGridWorkerChunks(const std::string& path, std::vector<GridWorkerReport>& chunks, std::string& error) {
    QFile file(q(path));
    if (!file.open(QIODevice::ReadOnly)) {
        error = "the worker's report " + path + " cannot be read";
        return false;
    }
    const QByteArray text = file.readAll();
    chunks.clear();
    // Whole lines only: a worker stopped while it appended leaves the last
    // one cut.
    for (qsizetype from = 0, end = text.indexOf('\n'); end >= 0; from = end + 1, end = text.indexOf('\n', from)) {
        QJsonParseError parse{};
        const QJsonDocument line = QJsonDocument::fromJson(text.sliced(from, end - from), &parse);
        const QJsonObject o = line.object();
        // The first line must open a chunk, since the other kinds of line are stored in the last
        // one.
        if (parse.error != QJsonParseError::NoError || !line.isObject() ||
            (chunks.empty() && !o.contains("startBoxes"))) {
            error = "the worker's report " + path + " is not complete";
            return false;
        }
        if (o.contains("startBoxes")) {
            chunks.push_back({});
            chunks.back().startBoxes = s(o["startBoxes"]);
        } else if (o.contains("parameters")) {
            chunks.back().parameters = s(o["parameters"]);
        } else if (o.contains("endBoxes")) {
            chunks.back().endBoxes = s(o["endBoxes"]);
        } else {
            chunks.back().points.push_back({o["i"].toInt(), o["j"].toInt(), s(o["cell"]), s(o["completedAt"])});
        }
    }
    return true;
}

std::string GridShareResultBytes(const GridShareResult& result) {
    QJsonArray reports;
    for (const GridWorkerReport& r : result.reports) reports.append(reportJson(r));
    // The bounds go out as doubles, JSON's number type, and ReadShareEnvelope compares them as
    // such.
    const QJsonObject root{{"share", result.share},
                           {"first", static_cast<double>(result.points.First)},
                           {"last", static_cast<double>(result.points.Last)},
                           {"failure", q(result.failure)},
                           {"reports", reports}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact).toStdString();
}

// Sets which before any check, so the caller can use it in its own errors. It counts from one:
// share 0 with points 0 to 2 reads "share 1 (points 1 to 3)".
bool ReadShareEnvelope(const std::string& bytes, int share, const GridShare& expected, const char* units,
                       QJsonObject& root, std::string& which, std::string& error) {
    which = "share " + std::to_string(share + 1) + " (" + units + " " + std::to_string(expected.First + 1) +
            " to " + std::to_string(expected.Last + 1) + ")";
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(bytes), &parse);
    if (parse.error != QJsonParseError::NoError || !doc.isObject()) {
        error = which + " sent a message that is not a share's result";
        return false;
    }
    root = doc.object();
    // A missing field reads as -1, which matches no share or bound counted from 0.
    if (root["share"].toInt(-1) != share || root["first"].toDouble(-1) != expected.First ||
        root["last"].toDouble(-1) != expected.Last) {
        error = which + " sent the result of another share";
        return false;
    }
    return true;
}

// Accepts a result only if its points run without gap or repeat from the first of the expected
// share. On false, result may already be partly filled.
bool ReadGridShareResult(const std::string& bytes, int share, const GridShare& expected,
                         const GridAxis& cols, GridShareResult& result, std::string& error) {
    QJsonObject root;
    std::string which;
    if (!ReadShareEnvelope(bytes, share, expected, "points", root, which, error)) return false;
    result = GridShareResult{share, expected, s(root["failure"]), {}};
    long next = expected.First;
    for (const QJsonValue& v : root["reports"].toArray()) {
        result.reports.push_back(reportFromJson(v.toObject()));
        for (const GridPointRecord& p : result.reports.back().points) {
            const long index = static_cast<long>(p.i) * (cols.Steps + 1) + p.j;
            if (p.i < 0 || p.j < 0 || p.j > cols.Steps || index != next || index > expected.Last) {
                error = which + " sent points that are not its own in order";
                return false;
            }
            ++next;
        }
    }
    // A share that reports a failure may end early; one that does not must reach its last point.
    // For the share 3-5, next must then be 6.
    if (result.failure.empty() && next != expected.Last + 1) {
        error = which + " did not send every point of its share";
        return false;
    }
    return true;
}

bool MergeGridReports(const std::vector<GridWorkerReport>& reports, const GridAxis& rows,
                      const GridAxis& cols, const std::tm& start, std::string& text,
                      std::string& error) {
    // composeGridFile sets error only when it stops early, so a text left from before would look
    // like a failure.
    error.clear();
    const long composed = composeGridFile(reports, rows, cols, start, text, error);
    if (!error.empty()) return false;
    if (composed != static_cast<long>(rows.Steps + 1) * (cols.Steps + 1)) {
        error = "the workers did not compute every point of the grid";
        return false;
    }
    return true;
}

// Unlike MergeGridReports, accepts an incomplete grid: it keeps the points up to the first break
// and drops the reason for stopping.
long ComposeFinishedGridPoints(const std::vector<GridWorkerReport>& reports, const GridAxis& rows,
                               const GridAxis& cols, const std::tm& start, std::string& text) {
    std::string stoppedBecause;
    const long composed = composeGridFile(reports, rows, cols, start, text, stoppedBecause);
    // The search itself ends a row it stopped inside with a whole line.
    if (composed > 0 && (composed - 1) % (cols.Steps + 1) != cols.Steps) text += "\r\n";
    return composed;
}

// Searches backwards for the last line with more than blanks and returns it trimmed, cut to 200
// bytes plus dots; "a\n  b \r\n\n" gives "b". Without such a line the result is empty.
std::string LastPrintedLine(const std::string& text) {
    std::size_t end = text.size();
    while (end > 0) {
        const std::size_t start = text.find_last_of("\r\n", end - 1);
        const std::size_t from = start == std::string::npos ? 0 : start + 1;
        std::string line = text.substr(from, end - from);
        const std::size_t first = line.find_first_not_of(" \t");
        if (first != std::string::npos) {
            line = line.substr(first, line.find_last_not_of(" \t") - first + 1);
            return line.size() > 200 ? line.substr(0, 200) + "..." : line;
        }
        if (start == std::string::npos) break;
        end = start;
    }
    return {};
}

// The meaning of code depends on signalled: a signal number if true, otherwise the exit status.
// Status 3 without output gives "exit status 3; it printed nothing".
std::string WorkerFailureReason(bool signalled, int code, const std::string& printed) {
    std::string why = signalled ? "killed by signal " + std::to_string(code) + " (" + strsignal(code) + ")"
                                : "exit status " + std::to_string(code);
    const std::string last = LastPrintedLine(printed);
    return last.empty() ? why + "; it printed nothing" : why + "; its last line: " + last;
}

}  // namespace orv
