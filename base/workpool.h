#pragma once
// Numbered jobs on worker threads while the calling thread waits and reports: jobs never
// call back into the caller's world (the window's widgets, the sink); only poll(), on
// the calling thread, does.
#include <QByteArray>
#include <QtGlobal>

#include <functional>

namespace lumenra {

// Worker threads to use for a limit: the number of cores, at most limit (0: no limit).
int WorkerCount(int limit);

// Runs job(0) ... job(count - 1) on up to `workers` threads, which claim the indices in
// ascending order. Meanwhile the calling thread calls poll() whenever a job has finished
// and at least every pollMs milliseconds; once poll() returns false no further index is
// claimed (jobs under way finish). The last call of poll() comes after every job has
// ended. With one worker or at most one job everything runs on the calling thread:
// job(i), then poll(), in order.
void RunJobs(qsizetype count, int workers, const std::function<void(qsizetype)> &job, const std::function<bool()> &poll,
             int pollMs = 20);

// Blocks 0 ... count - 1 made by fill(i, buffer) on one helper thread, at most `ahead`
// blocks ahead of the calling thread, which hands each to take() in order (so that
// making the next blocks overlaps with what take() does, in bounded memory). Once
// take() returns false no further block is handed over or started. With workers <= 1
// everything runs on the calling thread: fill(i), then take(), in order. fill() must
// not touch the caller's world; take() runs on the calling thread.
void RunAhead(qsizetype count, int workers, int ahead, const std::function<void(qsizetype, QByteArray &)> &fill,
              const std::function<bool(const QByteArray &)> &take);

}  // namespace lumenra
