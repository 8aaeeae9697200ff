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

// Blocks reach take() whole and in order, on the calling thread, and the helper is never
// more than `ahead` blocks in front of it (a block it made too early would overwrite one
// not yet taken).
TEST(WorkPoolTest, RunAheadHandsOverBlocksInOrderWithinItsLead)
{
    for (int workers : {1, 2, 8}) {
        for (int ahead : {1, 3}) {
            SCOPED_TRACE(testing::Message() << workers << " workers, " << ahead << " ahead");
            const qsizetype count = 300;
            std::atomic<qsizetype> started = 0;
            std::vector<qsizetype> order;
            qsizetype furthestLead = 0;
            bool takenElsewhere = false;
            QThread *const caller = QThread::currentThread();
            RunAhead(
                count, workers, ahead,
                [&](qsizetype i, QByteArray &buffer) {
                    ++started;
                    // Enough bytes to take a while, all naming the block.
                    buffer = QByteArray::number(i).repeated(int(1 + i % 7) * 1000);
                },
                [&](const QByteArray &block) {
                    takenElsewhere |= QThread::currentThread() != caller;
                    const qsizetype i = qsizetype(order.size());
                    furthestLead = std::max(furthestLead, started.load() - i);
                    EXPECT_EQ(block, QByteArray::number(i).repeated(int(1 + i % 7) * 1000));
                    order.push_back(i);
                    return true;
                });
            EXPECT_FALSE(takenElsewhere);
            EXPECT_EQ(order.size(), size_t(count));
            EXPECT_EQ(started.load(), count);
            EXPECT_LE(furthestLead, workers > 1 ? ahead : 1);
        }
    }
}

TEST(WorkPoolTest, RunAheadStopsWhenTakeRefuses)
{
    for (int workers : {1, 4}) {
        SCOPED_TRACE(workers);
        std::atomic<qsizetype> started = 0;
        int takes = 0;
        RunAhead(
            1000, workers, 3, [&](qsizetype, QByteArray &buffer) { ++started, buffer = "x"; },
            [&](const QByteArray &) { return ++takes < 5; });
        EXPECT_EQ(takes, 5);
        EXPECT_LE(started.load(), 5 + 3);
    }
    int calls = 0;
    RunAhead(0, 4, 3, [&](qsizetype, QByteArray &) { ++calls; }, [&](const QByteArray &) { return ++calls > 0; });
    EXPECT_EQ(calls, 0);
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
