#include "photometry/grid_split.h"

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace orv {
namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }
std::string s(const QJsonValue& v) { return v.toString().toStdString(); }

}  // namespace

std::vector<GridShare> SplitGrid(long points, int jobs) {
    std::vector<GridShare> shares;
    if (points <= 0 || jobs <= 0) return shares;
    const long n = jobs < points ? jobs : points;
    for (long w = 0; w < n; ++w) shares.push_back({w * points / n, (w + 1) * points / n - 1});
    return shares;
}

bool WriteGridWorkerReport(const std::string& path, const GridWorkerReport& report) {
    QJsonArray points;
    for (const GridPointRecord& p : report.points)
        points.append(QJsonObject{{"i", p.i}, {"j", p.j}, {"cell", q(p.cell)},
                                  {"completedAt", q(p.completedAt)}});
    const QJsonObject root{{"startBoxes", q(report.startBoxes)},
                           {"endBoxes", q(report.endBoxes)},
                           {"parameters", q(report.parameters)},
                           {"points", points}};
    QSaveFile file(q(path));
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(QJsonDocument(root).toJson(QJsonDocument::Compact));
    return file.commit();
}

bool ReadGridWorkerReport(const std::string& path, GridWorkerReport& report, std::string& error) {
    QFile file(q(path));
    if (!file.open(QIODevice::ReadOnly)) {
        error = "the worker's report " + path + " cannot be read";
        return false;
    }
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parse);
    if (parse.error != QJsonParseError::NoError || !doc.isObject()) {
        error = "the worker's report " + path + " is not complete";
        return false;
    }
    const QJsonObject root = doc.object();
    report = GridWorkerReport{};
    report.startBoxes = s(root["startBoxes"]);
    report.endBoxes = s(root["endBoxes"]);
    report.parameters = s(root["parameters"]);
    for (const QJsonValue& v : root["points"].toArray()) {
        const QJsonObject o = v.toObject();
        report.points.push_back({o["i"].toInt(), o["j"].toInt(), s(o["cell"]), s(o["completedAt"])});
    }
    return true;
}

bool MergeGridReports(const std::vector<GridWorkerReport>& reports, const GridAxis& rows,
                      const GridAxis& cols, const std::tm& start, std::string& text,
                      std::string& error) {
    text = GridHeadingLine(start) + "\r\n" + GridLegend + "\r\n";
    long expected = 0;
    for (std::size_t w = 0; w < reports.size(); ++w) {
        if (w > 0 && reports[w].startBoxes != reports[w - 1].endBoxes) {
            error = "worker " + std::to_string(w + 1) +
                    " did not start from the boxes its neighbour ended with";
            return false;
        }
        for (const GridPointRecord& p : reports[w].points) {
            const long index = static_cast<long>(p.i) * (cols.Steps + 1) + p.j;
            if (index != expected || p.j > cols.Steps || p.i > rows.Steps) {
                error = "the workers' points are not the grid's points in order";
                return false;
            }
            ++expected;
            text += GridPointText(p.i, p.j, rows.Value(p.i), cols, reports[w].parameters, p.cell,
                                  p.completedAt);
        }
    }
    if (expected != static_cast<long>(rows.Steps + 1) * (cols.Steps + 1)) {
        error = "the workers did not compute every point of the grid";
        return false;
    }
    return true;
}

}  // namespace orv
