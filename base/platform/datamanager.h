#pragma once
// DZH's custom-data manager window: closing it before the store is written.
namespace lumenra::platform {

// Windows: posts WM_SYSCOMMAND/SC_CLOSE to the first top-level window of class
// "#32770" titled "自定义数据管理器" (DZH's custom-data manager) and returns at once.
// Elsewhere it does nothing.
void CloseDataManagerDialog();

}  // namespace lumenra::platform
