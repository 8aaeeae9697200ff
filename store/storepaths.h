#pragma once
// Where each file of DZH's custom-data store lies under <root>\USERDATA\SelfData.
#include "base/result.h"

#include <QString>

namespace lumenra::store {

inline constexpr int kMaxCodeNumber = 999999;

// {root}\USERDATA\SelfData\ with every pair of backslashes made one (a leading "\\" of a
// network path is kept).
QString SelfDataFolder(const QString &root);
// {root}\USERDATA\SelfData\{name}\ cleaned the same way.
QString SeriesFolder(const QString &root, const QString &name);
// "SZ000001.Dat" ... "SH999999.Dat": the market follows from the number alone.
QString SeriesFileName(int codeNumber);
// {root}\USERDATA\SelfData\{name}.oth (cleaned) and .str (joined as it stands).
QString UnrelatedFilePath(const QString &root, const QString &name);
QString StringFilePath(const QString &root, const QString &name);

// Creates every missing folder along the path. An error when the folder is not there
// afterwards (a file in the way, no right to create it).
Status MakeFolderPath(const QString &path);

}  // namespace lumenra::store
