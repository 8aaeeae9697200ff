// DZH's custom-data manager exists on Windows only: nothing to close here.
#include "base/platform/datamanager.h"

namespace lumenra::platform {

void CloseDataManagerDialog() {}

}  // namespace lumenra::platform
