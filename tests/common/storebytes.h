#pragma once
// Store-file bytes built and read back for the tests, through the store's own record
// helpers (whose exact bytes tests/store/test_store_format.cpp checks).
#include "store/records.h"

#include <QByteArray>

#include <vector>

namespace lumenra::testing {

inline QByteArray SeriesBytes(const std::vector<store::SeriesRecord> &records)
{
    return store::EncodeSeriesFile(records);
}

// Every whole record of series-file bytes, time 0 included.
inline std::vector<store::SeriesRecord> SeriesOf(const QByteArray &bytes)
{
    return store::DecodeSeriesFile(bytes);
}

// One 256-byte string record of code-page-936 code and text bytes.
inline QByteArray StringRecordBytes(const QByteArray &code, const QByteArray &text)
{
    QByteArray rec;
    store::AppendString(rec, code, text);
    return rec;
}

}  // namespace lumenra::testing
