/*
 * Forks processes that draw numbers from one file-backed counter and send them back through pipes,
 * so the parent can check the combined set. The counter file is created before the forks, because
 * creating it again restarts the count. A second test covers paths that hold no counter.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/shared_counter.h"

namespace orv {
namespace {

// Processes taking numbers at once each get their own: together every
// number from 0 up, none twice.
TEST(SharedCounterTest, ProcessesTakingAtOnceGetEveryNumberOnce) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("claims").toStdString();
    std::string error;
    ASSERT_TRUE(SharedCounter::Create(path, error)) << error;
    constexpr int Processes = 4, Takes = 2000;
    int pipes[Processes][2];
    for (int p = 0; p < Processes; ++p) {
        ASSERT_EQ(::pipe(pipes[p]), 0);
        if (::fork() == 0) {
            SharedCounter counter;
            std::string why;
            std::vector<std::int64_t> got;
            if (counter.open(path, why))
                for (int k = 0; k < Takes; ++k) got.push_back(counter.take());
            // If open failed, got is empty and the child still exits with 0; the size check in the
            // parent catches that.
            const auto bytes = static_cast<ssize_t>(got.size() * sizeof(std::int64_t));
            // _exit skips destructors, so the child does not delete the temporary folder the
            // others still use.
            _exit(::write(pipes[p][1], got.data(), static_cast<std::size_t>(bytes)) == bytes ? 0 : 1);
        }
        ::close(pipes[p][1]);
    }
    // The pipes are drained before waiting, since a child blocked on a full pipe would never exit.
    std::vector<std::int64_t> all;
    for (auto& end : pipes) {
        std::int64_t n = 0;
        while (::read(end[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n)) all.push_back(n);
        ::close(end[0]);
    }
    for (int p = 0; p < Processes; ++p) {
        int status = 0;
        ::wait(&status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    ASSERT_EQ(all.size(), static_cast<std::size_t>(Processes * Takes));
    std::sort(all.begin(), all.end());
    // Once sorted, value k must stand at index k: a 5 handed out twice would put 5 at index 6.
    for (std::size_t k = 0; k < all.size(); ++k) ASSERT_EQ(all[k], static_cast<std::int64_t>(k));

    // Made again, it starts from 0; what this process had mapped sees it.
    SharedCounter mine;
    ASSERT_TRUE(mine.open(path, error)) << error;
    // The children took 0 to 7999, so the next number is 8000.
    EXPECT_EQ(mine.take(), Processes * Takes);
    ASSERT_TRUE(SharedCounter::Create(path, error)) << error;
    EXPECT_EQ(mine.take(), 0);
}

TEST(SharedCounterTest, WhatIsNoCounterIsRefusedWithItsName) {
    QTemporaryDir dir;
    SharedCounter counter;
    std::string error;
    EXPECT_FALSE(counter.open(dir.filePath("none").toStdString(), error));
    EXPECT_NE(error.find("none"), std::string::npos) << error;
    // -1 cannot be mistaken for a number taken, as those start from 0.
    EXPECT_EQ(counter.take(), -1);
    const std::string empty = dir.filePath("empty").toStdString();
    FILE* f = std::fopen(empty.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_FALSE(counter.open(empty, error));
    EXPECT_NE(error.find("empty"), std::string::npos) << error;
    EXPECT_FALSE(SharedCounter::Create(dir.filePath("no/such/folder/claims").toStdString(), error));
}

}  // namespace
}  // namespace orv
