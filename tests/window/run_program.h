#pragma once
// Runs the program under test (built beside the test executable) in a folder
// of the test's, so that relative file names land there, and collects its
// exit status and both output streams. A run that does not end within two
// minutes is killed and fails the test that asked for it.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <string>

#include "tests/test_files.h"

namespace orv {

struct ProgramRun {
    int status = -1;  // the exit status; -1 when the program crashed or was killed
    std::string out, err;
};

inline ProgramRun runProgram(const QString& folder, const QStringList& args,
                             const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    p.setWorkingDirectory(folder);
    p.setProcessEnvironment(env);
    p.start(QString::fromStdString(besideTestProgram("orvande")), args);
    const bool finished = p.waitForFinished(120000);
    EXPECT_TRUE(finished) << args.join(' ').toStdString();
    if (!finished) {
        p.kill();
        p.waitForFinished(5000);
    }
    ProgramRun r;
    r.status = finished && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    return r;
}

}  // namespace orv
