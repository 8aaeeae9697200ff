#pragma once
// Whether a file can be imported as one of the three kinds, read as the importers read it.
#include "base/result.h"

#include <QString>

namespace lumenra::store {

enum class InputKind { Series, String, Unrelated };

// Reads the file as the importer will and says whether it can be imported; the failed
// Status's detail is the Chinese reason shown to the user ("文件是空的", "不是文本文件…",
// "内容格式不对", …).
[[nodiscard]] Status CheckInputFile(InputKind kind, const QString &path);

}  // namespace lumenra::store
