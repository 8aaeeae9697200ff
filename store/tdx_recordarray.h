#pragma once
// Whole-file coding of the TDX files that are a plain array of fixed-size records: the
// records one after another, and on reading, whole records only (a short tail is left).
#include <QByteArray>
#include <QByteArrayView>

#include <type_traits>
#include <vector>

namespace lumenra::store::tdx {

// The records written one after another by encode(record, out), each Size bytes.
template <qsizetype Size, class Record, class Encode>
QByteArray EncodeRecordArray(const std::vector<Record> &records, Encode encode)
{
    QByteArray out(qsizetype(records.size()) * Size, '\0');
    for (size_t i = 0; i < records.size(); ++i)
        encode(records[i], out.data() + qsizetype(i) * Size);
    return out;
}

// Every whole Size-byte record read by decode(in); *tailBytes (when given) receives the
// count of bytes after the last whole record.
template <qsizetype Size, class Decode>
auto DecodeRecordArray(QByteArrayView bytes, Decode decode, qsizetype *tailBytes = nullptr)
{
    std::vector<std::invoke_result_t<Decode, const char *>> out;
    out.reserve(size_t(bytes.size() / Size));
    qsizetype at = 0;
    for (; at + Size <= bytes.size(); at += Size)
        out.push_back(decode(bytes.data() + at));
    if (tailBytes)
        *tailBytes = bytes.size() - at;
    return out;
}

}  // namespace lumenra::store::tdx
