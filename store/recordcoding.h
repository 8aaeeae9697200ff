#pragma once
// The coding every store format shares: little-endian integer fields, and whole files
// that are a plain array of fixed-size records (the records one after another; on
// reading, whole records only, a short tail left over).
#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <type_traits>
#include <vector>

namespace lumenra::store {

inline void PutLE16(char *out, uint16_t v)
{
    out[0] = char(v & 0xFF);
    out[1] = char(v >> 8);
}

inline uint16_t GetLE16(const char *in)
{
    const auto *b = reinterpret_cast<const unsigned char *>(in);
    return uint16_t(b[0] | (b[1] << 8));
}

inline void PutLE32(char *out, uint32_t v)
{
    out[0] = char(v & 0xFF);
    out[1] = char((v >> 8) & 0xFF);
    out[2] = char((v >> 16) & 0xFF);
    out[3] = char((v >> 24) & 0xFF);
}

inline uint32_t GetLE32(const char *in)
{
    const auto *b = reinterpret_cast<const unsigned char *>(in);
    return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}

// The records written one after another by encode(record, out), each Size bytes; encode
// writes all Size bytes of its record (the buffer is not cleared first).
template <qsizetype Size, class Records, class Encode>
QByteArray EncodeRecordArray(const Records &records, Encode encode)
{
    QByteArray out(qsizetype(records.size()) * Size, Qt::Uninitialized);
    char *p = out.data();
    for (const auto &r : records) {
        encode(r, p);
        p += Size;
    }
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

}  // namespace lumenra::store
