#include "base/workpool.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <vector>

namespace lumenra {
namespace {

TEST(WorkPoolTest, EveryJobRunsOnceAndPollStaysOnTheCallingThread)
{
    for (int workers : {1, 2, 8}) {
        SCOPED_TRACE(workers);
        const qsizetype count = 1000;
        std::vector<std::atomic<int>> runs(static_cast<size_t>(count));
        std::mutex m;
        std::set<QThread *> jobThreads;
        QThread *const caller = QThread::currentThread();
        bool pollElsewhere = false;
        int polls = 0;
        std::atomic<int> finished = 0;
        int finishedAtLastPoll = -1;
        RunJobs(
            count, workers,
            [&](qsizetype i) {
                ++runs[size_t(i)];
                std::lock_guard lock(m);
                jobThreads.insert(QThread::currentThread());
                ++finished;
            },
            [&] {
                pollElsewhere |= QThread::currentThread() != caller;
                ++polls;
                finishedAtLastPoll = finished;
                return true;
            },
            1);
        for (qsizetype i = 0; i < count; ++i)
            EXPECT_EQ(runs[size_t(i)], 1) << i;
        EXPECT_FALSE(pollElsewhere);
        EXPECT_GE(polls, 1);
        EXPECT_EQ(finishedAtLastPoll, count) << "the last poll comes after every job";
        if (workers == 1)
            EXPECT_EQ(jobThreads, std::set<QThread *>{caller});
        else
            EXPECT_EQ(jobThreads.count(caller), 0u) << "jobs run on worker threads";
    }
}

TEST(WorkPoolTest, OneWorkerRunsJobThenPollInOrder)
{
    std::vector<int> trace;
    RunJobs(
        3, 1, [&](qsizetype i) { trace.push_back(int(i)); },
        [&] {
            trace.push_back(-1);
            return true;
        });
    EXPECT_EQ(trace, (std::vector<int>{0, -1, 1, -1, 2, -1}));

    trace.clear();
    RunJobs(
        0, 4, [&](qsizetype i) { trace.push_back(int(i)); },
        [&] {
            trace.push_back(-1);
            return true;
        });
    EXPECT_EQ(trace, std::vector<int>{-1});
}

TEST(WorkPoolTest, PollReturningFalseStopsClaimingIndices)
{
    for (int workers : {1, 4}) {
        SCOPED_TRACE(workers);
        std::atomic<int> ran = 0;
        std::atomic<bool> sawFirst = false;
        RunJobs(
            100000, workers,
            [&](qsizetype i) {
                if (i == 0)
                    sawFirst = true;
                ++ran;
                QThread::usleep(50);
            },
            [&] { return !sawFirst; }, 1);
        EXPECT_GE(ran, 1);
        EXPECT_LT(ran, 100000);
    }
}

TEST(WorkPoolTest, WorkerCountFollowsTheLimit)
{
    EXPECT_GE(WorkerCount(0), 1);
    EXPECT_EQ(WorkerCount(1), 1);
    EXPECT_LE(WorkerCount(2), 2);
    EXPECT_EQ(WorkerCount(0), std::max(1, QThread::idealThreadCount()));
}

}  // namespace
}  // namespace lumenra
