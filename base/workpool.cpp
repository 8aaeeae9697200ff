#include "base/workpool.h"

#include <QAtomicInteger>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

namespace lumenra {

int WorkerCount(int limit)
{
    const int cores = std::max(1, QThread::idealThreadCount());
    return limit > 0 ? std::min(cores, limit) : cores;
}

void RunJobs(qsizetype count, int workers, const std::function<void(qsizetype)> &job,
             const std::function<bool()> &poll, int pollMs)
{
    const qsizetype threads = std::min<qsizetype>(std::max(workers, 1), count);
    if (threads <= 1) {
        bool go = true;
        for (qsizetype i = 0; i < count && go; ++i) {
            job(i);
            go = poll();
        }
        if (count == 0)
            poll();
        return;
    }

    QAtomicInteger<qint64> next = 0;
    QAtomicInteger<int> stop = 0;
    // What a job wrote is seen by poll() and after the return through these (release by
    // the workers, acquire here), in the language's own terms.
    std::atomic<qint64> finished = 0;
    std::atomic<qsizetype> exited = 0;
    QMutex mutex;
    QWaitCondition changed;
    qint64 done = 0;     // jobs finished (under mutex)
    qsizetype ended = 0; // threads ended (under mutex)

    std::vector<std::unique_ptr<QThread>> pool;
    pool.reserve(size_t(threads));
    for (qsizetype t = 0; t < threads; ++t) {
        pool.emplace_back(QThread::create([&] {
            while (stop.loadAcquire() == 0) {
                const qint64 i = next.fetchAndAddOrdered(1);
                if (i >= count)
                    break;
                job(qsizetype(i));
                finished.fetch_add(1, std::memory_order_release);
                QMutexLocker lock(&mutex);
                ++done;
                changed.wakeAll();
            }
            exited.fetch_add(1, std::memory_order_release);
            QMutexLocker lock(&mutex);
            ++ended;
            changed.wakeAll();
        }));
        pool.back()->start();
    }

    qint64 seen = -1;
    for (;;) {
        bool allEnded;
        {
            QMutexLocker lock(&mutex);
            if (done == seen && ended < threads)
                changed.wait(&mutex, QDeadlineTimer(pollMs));
            seen = done;
            allEnded = ended == threads;
        }
        (void)finished.load(std::memory_order_acquire);
        if (!poll())
            stop.storeRelease(1);
        if (allEnded)
            break;
    }
    for (auto &thread : pool)
        thread->wait();
    (void)exited.load(std::memory_order_acquire);  // every thread has ended: all its writes are seen
}

}  // namespace lumenra
