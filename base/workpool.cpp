#include "base/workpool.h"

#include <QAtomicInteger>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <algorithm>
#include <memory>
#include <vector>

namespace lumenra {

int WorkerCount(int limit)
{
    const int cores = std::max(1, QThread::idealThreadCount());
    return limit > 0 ? std::min(cores, limit) : cores;
}

void RunJobs(qsizetype count, int workers, const std::function<void(qsizetype)> &job, const std::function<bool()> &poll,
             int pollMs)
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
    // done and ended change under mutex, which also makes what a job wrote visible to
    // poll() once it has seen the job counted; the final waits do so for the rest.
    QMutex mutex;
    QWaitCondition changed;
    qint64 done = 0;      // jobs finished (under mutex)
    qsizetype ended = 0;  // threads ended (under mutex)

    std::vector<std::unique_ptr<QThread>> pool;
    pool.reserve(size_t(threads));
    for (qsizetype t = 0; t < threads; ++t) {
        pool.emplace_back(QThread::create([&] {
            while (stop.loadAcquire() == 0) {
                const qint64 i = next.fetchAndAddOrdered(1);
                if (i >= count)
                    break;
                job(qsizetype(i));
                QMutexLocker lock(&mutex);
                ++done;
                changed.wakeAll();
            }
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
        if (!poll())
            stop.storeRelease(1);
        if (allEnded)
            break;
    }
    for (auto &thread : pool)
        thread->wait();
}

void RunAhead(qsizetype count, int workers, int ahead, const std::function<void(qsizetype, QByteArray &)> &fill,
              const std::function<bool(const QByteArray &)> &take)
{
    if (workers <= 1 || count <= 1 || ahead < 1) {
        QByteArray buffer;
        for (qsizetype i = 0; i < count; ++i) {
            fill(i, buffer);
            if (!take(buffer))
                return;
        }
        return;
    }

    // Block i is made into ring[i % ahead]; made and taken change under mutex, which also
    // makes a block's bytes visible to the other side.
    std::vector<QByteArray> ring(static_cast<size_t>(ahead));
    QMutex mutex;
    QWaitCondition changed;
    qsizetype made = 0;   // blocks ready (under mutex)
    qsizetype taken = 0;  // blocks handed to take() (under mutex)
    bool stop = false;    // take() refused a block (under mutex)

    std::unique_ptr<QThread> helper(QThread::create([&] {
        for (qsizetype i = 0; i < count; ++i) {
            {
                QMutexLocker lock(&mutex);
                while (!stop && i >= taken + ahead)
                    changed.wait(&mutex);
                if (stop)
                    return;
            }
            fill(i, ring[size_t(i % ahead)]);
            QMutexLocker lock(&mutex);
            made = i + 1;
            changed.wakeAll();
        }
    }));
    helper->start();
    for (qsizetype i = 0; i < count; ++i) {
        {
            QMutexLocker lock(&mutex);
            while (made <= i)
                changed.wait(&mutex);
        }
        const bool go = take(ring[size_t(i % ahead)]);
        QMutexLocker lock(&mutex);
        taken = i + 1;
        stop = !go;
        changed.wakeAll();
        if (stop)
            break;
    }
    helper->wait();
}

}  // namespace lumenra
