#pragma once
// The ready-made TDX formula text that reads a custom data item, for pasting into a TDX
// indicator or quote column. Lines end in CR LF, as TDX's formula editor takes them.
#include <QString>

namespace lumenra::app {

// number: the data number as typed; name: the data name; stringData: the item holds
// strings (otherwise series).
QString FormulaCallText(const QString &number, const QString &name, bool stringData);

}  // namespace lumenra::app
