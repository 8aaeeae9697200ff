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
#include <QByteArray>
#include <QByteArrayView>

#include <bit>
#include <cstdint>
#include <cstring>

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

inline void EncodeSeries(const SeriesRecord &r, char *out)
{
    PutLE32(out, static_cast<uint32_t>(r.time));
    PutLE32(out + kSeriesTimeSize, std::bit_cast<uint32_t>(r.value));
}

inline SeriesRecord DecodeSeries(const char *in)
{
    return {static_cast<int32_t>(GetLE32(in)), std::bit_cast<float>(GetLE32(in + kSeriesTimeSize))};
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
    std::memcpy(out, code.data(), size_t(std::min<qsizetype>(code.size(), kStringCodeSize)));
    std::memcpy(out + kStringCodeSize, text.data(), size_t(std::min<qsizetype>(text.size(), kStringTextSize - 1)));
}

inline StringRecord DecodeString(const char *in)
{
    StringRecord r;
    for (int i = 0; i < kStringCodeSize; ++i)
        if (in[i] != 0)
            r.code.append(in[i]);
    const char *text = in + kStringCodeSize;
    const auto *end = static_cast<const char *>(std::memchr(text, 0, kStringTextSize));
    r.text = QByteArray(text, end ? end - text : kStringTextSize);
    return r;
}

}  // namespace lumenra::store
