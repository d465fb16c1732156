#pragma once
// The grid search split over worker processes (the command line's --jobs).
//
// The points are taken in the search's own order, serial index
// i (S2 + 1) + j, and cut into contiguous shares: one per MPI rank, and on
// one machine chunks that the worker processes take in turn (below). A point can
// depend on the points before it: the refresh corrects boxes that the search
// does not set (with "Auto", star 2's polar radius follows star 1 in contact
// and keeps its last value out of contact; "Contact Neck" follows the pair),
// and the next point starts from those boxes. A worker therefore first sets
// and refreshes every point before its share, without comparing them; each
// refresh's result depends only on the boxes it starts from (its radius
// caches are made afresh), so the worker's first point starts from the same
// boxes as in one process. The hand-over is checked: every worker reports the
// boxes its share starts from and those it ends with, and the merge refuses a
// split whose neighbours do not agree.
#include <QJsonObject>
#include <ctime>
#include <string>
#include <vector>

#include "photometry/grid_search.h"

namespace orv {

// A worker's share: the serial indexes First..Last, both included.
struct GridShare {
    long First = 0;
    long Last = -1;
};

// Contiguous shares covering 0..points-1 in order, their sizes differing by at
// most one; never more shares than points, never an empty one.
std::vector<GridShare> SplitGrid(long points, int jobs);

// The worker processes of one machine do not take fixed shares: they take
// chunks of the points one after another, in order, from a counter they
// share, so that a worker slowed by its neighbours, by other programs on the
// machine or by dearer points simply takes fewer chunks, and all of them end
// within about a chunk of each other. A worker's chunks come later and later
// in the grid, so between two of them it only sets and refreshes the points
// it skips (about a hundredth of a compared point each); the chunks are the
// shares of the hand-over check.
//
// The chunks of a range taken by `jobs` workers, in order, covering it.
// Each is a 1/(2 jobs) part of the points that remain before it (rounded up;
// at least one point): large chunks first, so that there are few (about
// 2 jobs ln(points / 2 jobs) + 2 jobs: 122 for 1 024 points over 15), and
// chunks of a point or two at the end, so that the last one to finish, which
// the others do not wait for, is short. Every worker computes the same list
// from the same range and number of workers.
std::vector<GridShare> GridChunks(const GridShare& range, int jobs);

// The counter's file, beside the workers' report files.
constexpr const char* GridClaimsFile = "claims";

// One point as a worker wrote it: its cell (",value" or ","), and for the last
// column the row's completion time.
struct GridPointRecord {
    int i = 0, j = 0;
    std::string cell;
    std::string completedAt;
};

// What a worker reports on its share.
struct GridWorkerReport {
    std::string startBoxes;  // the boxes as its first point begins
    std::string endBoxes;    // the boxes after its last point
    std::string parameters;  // the parameter line, from the worker of point (0, 0)
    std::vector<GridPointRecord> points;
};

// A worker's report file holds the reports of the chunks it took, in the
// order it took them (one file a worker, not one a chunk: a split search's
// files are removed at its end, and on this kind of disk each removal costs
// about 0.1-0.2 ms). WriteGridWorkerReport writes a file of one chunk.
bool WriteGridWorkerReport(const std::string& path, const GridWorkerReport& report);

// The chunks' reports in the order of their points (the first point's row,
// then its column; a chunk without points is dropped), joined into as few
// reports as the hand-over allows: a chunk that starts from the boxes the
// one before it ended with continues that report, its end boxes becoming the
// report's. A chunk that does not stays a report of its own, so that
// MergeGridReports still refuses the split.
std::vector<GridWorkerReport> JoinGridChunks(std::vector<GridWorkerReport> chunks);

// Writes a worker's report after each of its points by adding only what is
// new at the end of the file: a line for a chunk's start boxes, for the
// parameter line, for each point and for the end boxes (each point's JSON
// made once, and no file replaced: replacing the report after every point
// made this disk allocate and write it back each time, which held a worker
// about 0.3 ms a point). A chunk that is not the one of the earlier writes
// has its lines made again and the file written whole. The file reads back
// with ReadGridWorkerChunks as one written whole does.
class GridWorkerReportWriter {
public:
    explicit GridWorkerReportWriter(std::string path) : path_(std::move(path)) {}
    // Writes the chunks finished before, then `chunk`, whose points must hold
    // those of the earlier writes of this chunk first, as a chunk's report does.
    bool write(const GridWorkerReport& chunk);
    // The chunk last written is finished: the next write begins another.
    void nextChunk();

private:
    std::string path_;
    bool written_ = false;        // the file has been written whole once
    std::string text_;            // every line written
    std::size_t chunkStart_ = 0;  // where the current chunk's lines begin in text_
    bool started_ = false, ended_ = false;
    std::string startBoxes_, endBoxes_, parameters_;  // of the current chunk, as written
    std::size_t points_ = 0;                          // its points written
};
// The chunks of a worker's report file, in the order it took them; a line
// left cut at the end (the worker stopped while it appended) is not read.
bool ReadGridWorkerChunks(const std::string& path, std::vector<GridWorkerReport>& chunks, std::string& error);

// What a share sends when it is split over MPI ranks: the share's number and
// points, and either the reports of its local worker processes (one when the
// rank works alone) in order, or why it failed.
struct GridShareResult {
    int share = 0;
    GridShare points;
    std::string failure;  // empty when the share finished
    std::vector<GridWorkerReport> reports;
};

std::string GridShareResultBytes(const GridShareResult& result);

// The envelope every share's result starts with (grid points or fit starts):
// the share's number, its first and last unit, the failure. Reads bytes as the
// result of share `share` covering `expected`; `which` then names the share
// for messages ("share 2 (points 4 to 6)", units counted from 1). False with
// the reason otherwise.
bool ReadShareEnvelope(const std::string& bytes, int share, const GridShare& expected, const char* units,
                       QJsonObject& root, std::string& which, std::string& error);

// Reads what share number `share` sent, which must cover exactly `expected`:
// its number and points as sent, each of its points inside them and in order,
// and, unless it reports a failure, every one of them. False with the reason
// otherwise; nothing is taken on trust.
bool ReadGridShareResult(const std::string& bytes, int share, const GridShare& expected,
                         const GridAxis& cols, GridShareResult& result, std::string& error);

// The whole error-grid file from the shares' reports, in share order, composed
// as the search itself composes it. False with a reason when a point is
// missing, repeated or out of order, or when two neighbouring shares did not
// hand over the same boxes.
bool MergeGridReports(const std::vector<GridWorkerReport>& reports, const GridAxis& rows,
                      const GridAxis& cols, const std::tm& start, std::string& text,
                      std::string& error);

// What the search's own file holds when it stops part-way: the reports
// composed as MergeGridReports does, as far as they run on in order from the
// first point with matching hand-overs, a row left open ended with a line
// end. Returns the number of points kept.
long ComposeFinishedGridPoints(const std::vector<GridWorkerReport>& reports, const GridAxis& rows,
                               const GridAxis& cols, const std::tm& start, std::string& text);

// Why a worker process of a split search failed, for the message that names
// its share: "exit status 3" or "killed by signal 9 (Killed)", and the last
// line it printed ("; its last line: ..."), if any. signalled: it was ended by
// the signal code; otherwise code is its exit status.
std::string WorkerFailureReason(bool signalled, int code, const std::string& printed);

// The last line of text that holds more than blanks, its ends trimmed, cut to
// at most 200 characters; empty when there is none.
std::string LastPrintedLine(const std::string& text);

}  // namespace orv
