#pragma once
#include "base/result.h"

namespace lumenra {

// Waits the given milliseconds while the Qt event loop keeps dispatching events
// (so window events are handled during the wait), then lets pending events through
// once more. On failure the status detail begins with "[clsWaitableTimer.Wait]".
Status WaitMs(int milliseconds);

}  // namespace lumenra
