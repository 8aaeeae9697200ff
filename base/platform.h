#pragma once
// The few calls that differ between Windows and other systems.
#include <QString>

namespace lumenra::platform {

// Windows: posts WM_SYSCOMMAND/SC_CLOSE to the first top-level window of class
// "#32770" titled "自定义数据管理器" (DZH's custom-data manager) and returns at once.
// Elsewhere it does nothing.
void CloseDataManagerDialog();

// True when a rename over this existing file was refused because another program
// holds it open (Windows sharing violation or access denied on an open file).
bool IsRenameRefusedByOpenFile(int systemError);

}  // namespace lumenra::platform
