/*
 * Reads the text of an error-grid file into an ErrorGrid and turns that grid into a best-cell
 * sentence, a tidy CSV or a PNG map. ParseErrorGrid comes first: it makes each row of cells as
 * long as the column list, with NaN where a line has no field, and the drawing indexes the cells
 * on that promise. The search for the smallest finite cell is shared by the sentence and the map,
 * so both name the same point. Nothing is kept between calls; the grid carries all the state.
 */
#include "photometry/error_map.h"

#include <QBuffer>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "core/number_format.h"
#include "platform/safe_file.h"

namespace orv {
namespace {

// Empty fields are kept, so positions stay aligned with the columns: "a,,b," gives four fields,
// the second and the last empty. An empty line gives one empty field, so element 0 of the result
// can be read without a size check.
std::vector<std::string> splitFields(std::string_view line) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = line.find(',', start);
        out.emplace_back(line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) return out;
        start = comma + 1;
    }
}

// A ramp through dark blue, teal, green and yellow (after the viridis map).
QColor ramp(double t) {
    static const double stops[][3] = {{68, 1, 84}, {59, 82, 139}, {33, 145, 140}, {94, 201, 98}, {253, 231, 37}};
    t = std::clamp(t, 0.0, 1.0) * 4;
    // Five stops make four intervals. At t = 1 the scaled value is 4, and the cap at 3 keeps k + 1
    // inside the table, with f = 1 giving the last stop exactly. For t = 0.6 the scaled value is
    // 2.4, so k = 2, f = 0.4 and red is 33 + 0.4 * 61 = 57.4, rounded to 57.
    const int k = std::min(3, static_cast<int>(t));
    const double f = t - k;
    auto mix = [&](int c) { return static_cast<int>(std::lround(stops[k][c] + f * (stops[k + 1][c] - stops[k][c]))); };
    return QColor(mix(0), mix(1), mix(2));
}

}  // namespace

// Works down the lines with one cursor k: optional measure line, parameter line, column header,
// then rows. The grid is reset first and filled on the way, so after a false return it may hold
// part of the file and should not be used.
bool ParseErrorGrid(std::string_view text, ErrorGrid& grid, std::string& error) {
    grid = ErrorGrid{};
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string line(text.substr(start, end - start));
        // Files with CRLF ends leave a carriage return here, which would otherwise stick to the
        // last field of the line, such as the column parameter's name.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    // The first two lines are passed over without a look. The parameter line is then the third, or
    // the fourth when a measure line stands before it; without one the grid keeps its default
    // measure name.
    std::size_t k = 2;
    if (k < lines.size() && lines[k].rfind("Measure: ", 0) == 0) grid.measure = lines[k++].substr(9);
    if (k >= lines.size()) {
        error = "the error-grid file has no parameter line";
        return false;
    }
    const std::vector<std::string> parameters = splitFields(lines[k]);
    if (parameters.size() < 2) {
        error = "the error-grid file's parameter line names no parameters";
        return false;
    }
    // Only the last two fields count, whatever stands before them: "A,B,C" makes B the row
    // parameter and C the column parameter.
    grid.rowName = parameters[parameters.size() - 2];
    grid.columnName = parameters.back();
    // The column header is the first later line that begins with a comma, its corner field over
    // the row values being empty. Lines in between are ignored.
    for (++k; k < lines.size() && (lines[k].empty() || lines[k][0] != ','); ++k) {}
    if (k >= lines.size()) {
        error = "the error-grid file has no column header";
        return false;
    }
    std::vector<std::string> header = splitFields(lines[k]);
    // The first field (the corner) and the last are left out: ",0.1,0.2," splits into four fields
    // and gives two columns.
    for (std::size_t c = 1; c + 1 < header.size(); ++c) grid.columns.push_back(parseLeading(header[c]));
    for (++k; k < lines.size(); ++k) {
        if (lines[k].empty()) continue;
        const std::vector<std::string> f = splitFields(lines[k]);
        double y = 0;
        // A line whose first field is not a number is skipped, not refused, so remarks among or
        // after the rows do no harm.
        if (!parseStrict(f[0], y)) continue;
        grid.rows.push_back(y);
        std::vector<double> row;
        // The loop runs over the columns, not over the line's fields: a short line is filled up
        // with NaN and surplus fields are dropped. This keeps the cells rectangular.
        for (std::size_t c = 1; c <= grid.columns.size(); ++c) {
            double v = std::nan("");
            if (c < f.size()) parseStrict(f[c], v);
            row.push_back(v);
        }
        grid.cells.push_back(row);
    }
    if (grid.rows.empty() || grid.columns.empty()) {
        error = "the error-grid file holds no row of cells";
        return false;
    }
    return true;
}

GridCellRef BestCell(const ErrorGrid& g) {
    GridCellRef best;
    for (std::size_t i = 0; i < g.cells.size(); ++i)
        for (std::size_t j = 0; j < g.cells[i].size(); ++j) {
            const double v = g.cells[i][j];
            // NaN and infinite cells never win. The strict comparison keeps the first of equal
            // cells, in row order and then column order; best.i below 0 lets the first finite cell
            // in whatever its value.
            if (std::isfinite(v) && (best.i < 0 || v < best.value))
                best = {static_cast<int>(i), static_cast<int>(j), v};
        }
    return best;
}

// The cell must be a real one: an index of -1 would become a huge subscript. BestCellText tests
// for that before it calls.
std::string CellPlace(const ErrorGrid& g, const GridCellRef& cell) {
    return g.rowName + " = " + formatGeneral(g.rows[static_cast<std::size_t>(cell.i)]) + ", " + g.columnName +
           " = " + formatGeneral(g.columns[static_cast<std::size_t>(cell.j)]);
}

std::string BestCellText(const ErrorGrid& g) {
    const GridCellRef best = BestCell(g);
    if (best.i < 0) return {};
    return "Best cell: " + CellPlace(g, best) + ", " + g.measure + " " + formatGeneral(best.value);
}

std::string TidyErrorGridCsv(const ErrorGrid& g) {
    std::string out = g.rowName + "," + g.columnName + ",measure\n";
    for (std::size_t i = 0; i < g.cells.size(); ++i)
        for (std::size_t j = 0; j < g.cells[i].size() && j < g.columns.size(); ++j)
            out += formatGeneral(g.rows[i]) + "," + formatGeneral(g.columns[j]) + "," +
                   (std::isfinite(g.cells[i][j]) ? formatGeneral(g.cells[i][j]) : std::string()) + "\n";
    return out;
}

// Expects at least one row and one column, as a successful ParseErrorGrid leaves them, because the
// ticks read the first and last values without a test.
QImage DrawErrorMap(const ErrorGrid& g, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // At the default 640 by 520 the plot is 440 by 410 pixels, which leaves 110 pixels on the
    // right for the colour bar and its numbers.
    const QRect plot(90, 40, width - 200, height - 110);
    const GridCellRef best = BestCell(g);
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    for (const auto& row : g.cells)
        for (double v : row)
            if (std::isfinite(v)) lo = std::min(lo, v), hi = std::max(hi, v);
    const int nx = static_cast<int>(g.columns.size()), ny = static_cast<int>(g.rows.size());
    for (int i = 0; i < ny; ++i)
        for (int j = 0; j < nx; ++j) {
            const double v = g.cells[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
            // Image y grows downwards, so subtracting i + 1 cell heights from the bottom puts row
            // 0 lowest. The extra half pixel makes neighbours overlap and hides seams between
            // antialiased edges.
            const QRectF cell(plot.left() + plot.width() * j / static_cast<double>(nx),
                              plot.bottom() - plot.height() * (i + 1) / static_cast<double>(ny),
                              plot.width() / static_cast<double>(nx) + 0.5, plot.height() / static_cast<double>(ny) + 0.5);
            // When all finite cells are equal, hi > lo fails and the bottom colour is used, which
            // avoids dividing zero by zero.
            p.fillRect(cell, std::isfinite(v) ? ramp(hi > lo ? (v - lo) / (hi - lo) : 0) : QColor(160, 160, 160));
        }
    p.setPen(Qt::black);
    p.drawRect(plot);
    QFont font = p.font();
    font.setPixelSize(13);
    p.setFont(font);
    // Ticks at the first, middle and last values, at the cells' centres.
    auto xAt = [&](int j) { return plot.left() + plot.width() * (j + 0.5) / nx; };
    auto yAt = [&](int i) { return plot.bottom() - plot.height() * (i + 0.5) / ny; };
    // Five columns give ticks at 0, 2 and 4. With one or two columns some indexes coincide and the
    // same tick is simply drawn again.
    for (int j : {0, nx / 2, nx - 1}) {
        p.drawLine(QPointF(xAt(j), plot.bottom()), QPointF(xAt(j), plot.bottom() + 5));
        p.drawText(QRectF(xAt(j) - 50, plot.bottom() + 6, 100, 18), Qt::AlignHCenter,
                   QString::fromStdString(formatGeneral(g.columns[static_cast<std::size_t>(j)])));
    }
    for (int i : {0, ny / 2, ny - 1}) {
        p.drawLine(QPointF(plot.left() - 5, yAt(i)), QPointF(plot.left(), yAt(i)));
        p.drawText(QRectF(0, yAt(i) - 9, plot.left() - 8, 18), Qt::AlignRight | Qt::AlignVCenter,
                   QString::fromStdString(formatGeneral(g.rows[static_cast<std::size_t>(i)])));
    }
    p.drawText(QRectF(plot.left(), plot.bottom() + 28, plot.width(), 20), Qt::AlignHCenter,
               QString::fromStdString(g.columnName + " (parameter 2)"));
    // The origin moves to the left margin at the plot's mid-height and turns by -90 degrees, so
    // the name reads upwards. The restore is needed because everything after it is placed in image
    // coordinates.
    p.save();
    p.translate(18, plot.center().y());
    p.rotate(-90);
    p.drawText(QRectF(-plot.height() / 2.0, -10, plot.height(), 20), Qt::AlignHCenter,
               QString::fromStdString(g.rowName + " (parameter 1)"));
    p.restore();
    p.drawText(QRectF(0, 8, width, 22), Qt::AlignHCenter, QString::fromStdString(g.measure));
    // The colour bar.
    const QRect bar(plot.right() + 30, plot.top(), 20, plot.height());
    for (int y = 0; y < bar.height(); ++y)
        p.fillRect(QRect(bar.left(), bar.bottom() - y, bar.width(), 1), ramp(y / static_cast<double>(bar.height())));
    p.drawRect(bar);
    // Without a finite cell, lo and hi are still the infinities they started from and there is no
    // place for a ring, so numbers, ring and caption are left out together.
    if (best.i >= 0) {
        p.drawText(QRectF(bar.right() + 4, bar.top() - 8, 80, 18), Qt::AlignLeft,
                   QString::fromStdString(formatPattern(hi, "0.#####")));
        p.drawText(QRectF(bar.right() + 4, bar.bottom() - 10, 80, 18), Qt::AlignLeft,
                   QString::fromStdString(formatPattern(lo, "0.#####")));
        // The minimum: a white ring with a dark edge, visible on every colour.
        const QPointF c(xAt(best.j), yAt(best.i));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::black, 4));
        p.drawEllipse(c, 8, 8);
        p.setPen(QPen(Qt::white, 2));
        p.drawEllipse(c, 8, 8);
        p.setPen(Qt::black);
        p.drawText(QRectF(plot.left(), height - 24, plot.width() + 100, 20), Qt::AlignLeft,
                   QString::fromStdString("Minimum " + formatGeneral(best.value) + " at " + g.rowName + " = " +
                                          formatGeneral(g.rows[static_cast<std::size_t>(best.i)]) + ", " +
                                          g.columnName + " = " +
                                          formatGeneral(g.columns[static_cast<std::size_t>(best.j)])));
    }
    p.end();
    return image;
}

bool WriteErrorMapPng(const ErrorGrid& grid, const std::string& path, std::string& error) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The picture is encoded in memory first, so a failure here returns before anything is written
    // to the path.
    if (!DrawErrorMap(grid).save(&buffer, "PNG")) {
        error = "the error map could not be drawn as PNG";
        return false;
    }
    return writeFileSafely(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), error);
}

}  // namespace orv
