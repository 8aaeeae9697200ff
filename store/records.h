#pragma once
// Byte layout of DZH's custom-data store records, with explicit little-endian
// encoding so the files are the same on every machine.
//
// SeriesRecord (.Dat and .oth files), 8 bytes, no header, record k at 8*(k-1):
//   offset 0  int32   time   seconds since 1970-01-01 00:00:00, plain calendar time
//   offset 4  float32 value  IEEE 754 single precision
//
// StringRecord (.str files), 256 bytes, no header, record k at 256*(k-1):
//   offset 0   12 bytes  code  code-page-936 bytes, zero-filled (longer codes cut to 12)
//   offset 12 244 bytes  text  code-page-936 bytes cut to 242 (+1) bytes, zero-filled
#include "store/recordcoding.h"

#include <QByteArray>
#include <QByteArrayView>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace lumenra::store {

inline constexpr int kSeriesTimeSize = 4;
inline constexpr int kSeriesValueSize = 4;
inline constexpr int kSeriesRecordSize = kSeriesTimeSize + kSeriesValueSize;
static_assert(kSeriesRecordSize == 8);

inline constexpr int kStringCodeSize = 12;
inline constexpr int kStringTextSize = 244;
inline constexpr int kStringRecordSize = kStringCodeSize + kStringTextSize;
static_assert(kStringRecordSize == 256);
inline constexpr int kStringTextBudget = 242;  // ByteLeft budget; leaves at least one zero byte
static_assert(kStringTextBudget + 1 < kStringTextSize);

struct SeriesRecord {
    int32_t time = 0;
    float value = 0;
    friend bool operator==(const SeriesRecord &, const SeriesRecord &) = default;
};

inline void EncodeSeries(const SeriesRecord &r, char *out)
{
    PutLE32(out, static_cast<uint32_t>(r.time));
    PutLE32(out + kSeriesTimeSize, std::bit_cast<uint32_t>(r.value));
}

inline SeriesRecord DecodeSeries(const char *in)
{
    return {static_cast<int32_t>(GetLE32(in)), std::bit_cast<float>(GetLE32(in + kSeriesTimeSize))};
}

// Appends one encoded record to out.
inline void AppendSeries(QByteArray &out, const SeriesRecord &r)
{
    char rec[kSeriesRecordSize];
    EncodeSeries(r, rec);
    out.append(rec, kSeriesRecordSize);
}

// The bytes of a whole series file.
inline QByteArray EncodeSeriesFile(std::span<const SeriesRecord> records)
{
    return EncodeRecordArray<kSeriesRecordSize>(records, EncodeSeries);
}

// Decodes the size-byte record at the front of in and moves in past it; false (in
// unchanged) when fewer than a whole record's bytes are left.
template <class Record, class Decode>
inline bool TakeRecord(QByteArrayView &in, qsizetype size, Decode decode, Record &out)
{
    if (in.size() < size)
        return false;
    out = decode(in.data());
    in = in.sliced(size);
    return true;
}

inline bool DecodeSeriesFrom(QByteArrayView &in, SeriesRecord &out)
{
    return TakeRecord(in, kSeriesRecordSize, DecodeSeries, out);
}

// Every whole record of a series file, in stored order; trailing bytes short of a
// record are left out.
inline std::vector<SeriesRecord> DecodeSeriesFile(QByteArrayView bytes)
{
    return DecodeRecordArray<kSeriesRecordSize>(bytes, DecodeSeries);
}

// A string record as raw code-page-936 bytes.
struct StringRecord {
    QByteArray code;  // without zero bytes
    QByteArray text;  // up to the first zero byte
};

// Writes one 256-byte record: the code's first 12 bytes, the text already cut by the
// caller to at most 243 bytes; the rest zero.
inline void EncodeString(QByteArrayView code, QByteArrayView text, char *out)
{
    std::memset(out, 0, kStringRecordSize);
    // An empty view may have no data at all, which memcpy must not be given.
    if (!code.isEmpty())
        std::memcpy(out, code.data(), size_t(std::min<qsizetype>(code.size(), kStringCodeSize)));
    if (!text.isEmpty())
        std::memcpy(out + kStringCodeSize, text.data(), size_t(std::min<qsizetype>(text.size(), kStringTextSize - 1)));
}

// A string record seen in place: its text up to the first zero byte and, when the code
// field is its bytes followed only by zeros (the usual case), its code. A code field
// with zero bytes between other bytes gives codeInPlace false; DecodeString then gives
// the code without its zero bytes.
struct StringRecordView {
    const char *record = nullptr;  // the record's 256 bytes
    QByteArrayView code;
    QByteArrayView text;
    bool codeInPlace = true;
};

inline StringRecordView ViewString(const char *in)
{
    StringRecordView v;
    v.record = in;
    v.code = QByteArrayView(in, kStringCodeSize);
    if (const auto *nul = static_cast<const char *>(std::memchr(in, 0, kStringCodeSize))) {
        v.code = QByteArrayView(in, nul - in);
        v.codeInPlace = std::all_of(nul, in + kStringCodeSize, [](char c) { return c == 0; });
    }
    const char *text = in + kStringCodeSize;
    const auto *end = static_cast<const char *>(std::memchr(text, 0, kStringTextSize));
    v.text = QByteArrayView(text, end ? end - text : kStringTextSize);
    return v;
}

inline StringRecord DecodeString(const char *in)
{
    const StringRecordView v = ViewString(in);
    StringRecord r;
    if (v.codeInPlace) {
        r.code = v.code.toByteArray();
    } else {
        for (int i = 0; i < kStringCodeSize; ++i)
            if (in[i] != 0)
                r.code.append(in[i]);
    }
    r.text = v.text.toByteArray();
    return r;
}

// Appends one 256-byte record (see EncodeString).
inline void AppendString(QByteArray &out, QByteArrayView code, QByteArrayView text)
{
    const qsizetype at = out.size();
    out.resize(at + kStringRecordSize);
    EncodeString(code, text, out.data() + at);
}

inline bool DecodeStringFrom(QByteArrayView &in, StringRecord &out)
{
    return TakeRecord(in, kStringRecordSize, DecodeString, out);
}

inline bool ViewStringFrom(QByteArrayView &in, StringRecordView &out)
{
    return TakeRecord(in, kStringRecordSize, ViewString, out);
}

}  // namespace lumenra::store
