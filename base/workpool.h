#pragma once
// Numbered jobs on worker threads while the calling thread waits and reports: jobs never
// call back into the caller's world (the window's widgets, the sink); only poll(), on
// the calling thread, does.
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
void RunJobs(qsizetype count, int workers, const std::function<void(qsizetype)> &job,
             const std::function<bool()> &poll, int pollMs = 20);

}  // namespace lumenra
