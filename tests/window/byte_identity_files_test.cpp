// Byte identity of the files the program writes: light-curve files and an
// error-grid file, made by the program itself from the command line at an
// explicit window size, each pinned by a SHA-256. The frame and the search are
// rewritten for speed from time to time; the files must not change when they
// are. A hash here changes only with a deliberate change of what is written,
// and then with the reason in the commit.
//
// The light-curve files are "LRGB" files, every channel of every row
// measured; the axis tilt stays 0 and the star spot off.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <ostream>

#include "tests/test_files.h"
#include "run_program.h"

namespace orv {
namespace {

class ByteIdentityFiles : public ::testing::Test {
public:
    // Runs the program in the scratch folder; true when it ends with status 0.
    bool run(const QStringList& args) {
        const ProgramRun r = runProgram(dir.path(), args);
        EXPECT_EQ(r.status, 0) << args.join(' ').toStdString() << "\n" << r.err;
        return r.status == 0;
    }
    QByteArray bytes(const char* name) const {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static std::string sha256(const QByteArray& data) {
        return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex().toStdString();
    }

    QTemporaryDir dir;
};

struct LightCurveCase {
    const char* name;
    QStringList options;
    const char* sha256;
};

const LightCurveCase LightCurveCases[] = {
    {"DefaultSystem", {"--size", "1026x704"},
     "cbaf852d4d60fc86e9fbafe1929877f1375d58cd0712f83c798e7f8db2ae65fd"},
    {"ContactNeckLightScale",
     {"--set", "q=0.5", "--set", "r1=0.45", "--set", "r2=0.33", "--set", "t2=5400", "--set", "lat=12",
      "--check", "tidal=on", "--check", "neck=on", "--check", "magnitudes=off", "--size", "900x660"},
     "1d3d0994ce008d3c0bb94caee139ac30d73d1b9c48d7364d1bd0c59bd358f984"},
    {"SpheresInDotsWithGranulation",
     {"--check", "tidal=off", "--mode", "dots", "--set", "incl=88", "--check", "granulation=on", "--size",
      "1100x760"},
     "b08334117c69d4df1874faba06995ebd44ec1ea3816ecddce630fb44cbafe9d2"},
    {"GridModeEqualCells",
     {"--atlas", "12", "--check", "tidal=on", "--check", "similar-areas=off", "--mode", "grid", "--set",
      "lat=7", "--size", "1026x704"},
     "b5bf77c2a001e99e55138164affbf461b4cfe0dc3ed6e593f3f41f9da1a371ce"},
};

// Test names and failure messages show the case by its name.
void PrintTo(const LightCurveCase& c, std::ostream* os) { *os << c.name; }

class ByteIdentityLightCurve : public ByteIdentityFiles, public ::testing::WithParamInterface<LightCurveCase> {};

TEST_P(ByteIdentityLightCurve, FileKeepsItsBytes) {
    const LightCurveCase& c = GetParam();
    QStringList args{"lightcurve"};
    args << c.options << "--filter" << "LRGB" << "-o" << "curve.csv";
    ASSERT_TRUE(run(args));
    EXPECT_EQ(sha256(bytes("curve.csv")), c.sha256);
}

INSTANTIATE_TEST_SUITE_P(ByteIdentity, ByteIdentityLightCurve, ::testing::ValuesIn(LightCurveCases),
                         [](const ::testing::TestParamInfo<LightCurveCase>& info) { return info.param.name; });

// The error-grid file without its times (the start in the first line, the
// completion time that ends each row), the same from one process and from
// three.
QByteArray withoutTimes(const QByteArray& grid) {
    QList<QByteArray> lines = grid.split('\n');
    if (!lines.isEmpty()) lines.removeFirst();
    for (qsizetype k = 4; k < lines.size(); ++k) {
        const qsizetype comma = lines[k].lastIndexOf(',');
        if (comma >= 0) lines[k].truncate(comma);
    }
    return lines.join('\n');
}

// A 3 x 3 search over inclination and mass ratio with "Auto" set, against
// an observed curve of two eclipses in magnitudes (twelve points).
std::string gridHash(ByteIdentityFiles& t, const char* jobs) {
    QFile observed(t.dir.filePath("observed.csv"));
    EXPECT_TRUE(observed.open(QIODevice::WriteOnly));
    for (int k = 0; k < 12; ++k) {
        const double phase = k / 12.0;
        const double value = 0.4 * std::exp(-std::pow(phase / 0.07, 2)) +
                             0.4 * std::exp(-std::pow((phase - 1) / 0.07, 2)) +
                             0.15 * std::exp(-std::pow((phase - 0.5) / 0.07, 2));
        observed.write(QByteArray::number(phase, 'g', 6) + "," + QByteArray::number(value, 'g', 6) + "\n");
    }
    observed.close();
    if (!t.run({"grid", "--size", "1026x704", "--check", "auto=on", "--observed", "observed.csv", "--p1", "incl",
                "78", "84", "2", "--p2", "q", "0.4", "0.6", "2", "--jobs", jobs, "-o", "grid.csv"}))
        return "the search failed";
    return ByteIdentityFiles::sha256(withoutTimes(t.bytes("grid.csv")));
}

constexpr const char* GridSha256 = "f4971204b898cae663ed4d01dcaa41eebffaf36e311aaf4a1bc3144ff079672d";

TEST_F(ByteIdentityFiles, GridFileKeepsItsBytes) { EXPECT_EQ(gridHash(*this, "1"), GridSha256); }

TEST_F(ByteIdentityFiles, GridFileSplitOverThreeProcessesKeepsItsBytes) {
    EXPECT_EQ(gridHash(*this, "3"), GridSha256);
}

}  // namespace
}  // namespace orv
