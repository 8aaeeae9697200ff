#pragma once
// TDX's signal files: the values of one series data item for one stock,
// T0002\signals\signals_user_{number}\{market}_{code}.dat, a plain sequence of 8-byte
// records without header, and the text forms the manual editor shows.
//
// SignalRecord, 8 bytes, little-endian:
//   offset 0  int32    date   the date as the decimal number yyyymmdd (20160722)
//   offset 4  float32  value  IEEE 754 single precision
//
// Where these facts come from: the folder and file names, the market digit (1 for codes
// above 500000, else 0) and the text forms are this program's own rules. The record
// itself matches the public descriptions of TDX's signal files by independent readers
// of them: a 32-bit yyyymmdd integer and a 32-bit IEEE float, little-endian, no header.
// Nothing else of TDX's files is assumed.
#include "base/result.h"
#include "store/records.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <bit>
#include <cstdint>
#include <vector>

namespace lumenra::store::tdx {

inline constexpr int kSignalDateSize = 4;
inline constexpr int kSignalValueSize = 4;
inline constexpr int kSignalRecordSize = kSignalDateSize + kSignalValueSize;
static_assert(kSignalRecordSize == 8);
inline constexpr int kSignalHexDigits = 2 * kSignalRecordSize;

struct SignalRecord {
    int32_t date = 0;  // yyyymmdd
    float value = 0;
    friend bool operator==(const SignalRecord &a, const SignalRecord &b)
    {
        return a.date == b.date && std::bit_cast<uint32_t>(a.value) == std::bit_cast<uint32_t>(b.value);
    }
};

inline void EncodeSignal(const SignalRecord &r, char *out)
{
    PutLE32(out, static_cast<uint32_t>(r.date));
    PutLE32(out + kSignalDateSize, std::bit_cast<uint32_t>(r.value));
}

inline SignalRecord DecodeSignal(const char *in)
{
    return {static_cast<int32_t>(GetLE32(in)), std::bit_cast<float>(GetLE32(in + kSignalDateSize))};
}

QByteArray EncodeSignalFile(const std::vector<SignalRecord> &records);
// The complete records; tailBytes receives the length of a shorter tail.
std::vector<SignalRecord> DecodeSignalFile(QByteArrayView bytes, qsizetype *tailBytes = nullptr);

// True for yyyymmdd of a real calendar date with a four-digit year.
bool IsValidYmd(int64_t date);

// ---- the manual editor's text forms ----

// "20160722,14534.000": the date in decimal, a comma, the value with three decimals;
// a value that is no finite number shows as kNotANumberText.
inline const QString kNotANumberText = QStringLiteral("非数值");
QString EntryText(double date, float value);

struct ListForm {
    QString list;              // entries joined by "|"
    qsizetype tailDigits = 0;  // digits after the last complete 16-digit group, ignored
    // Halves of groups (dates and values) that held a character that is no hexadecimal
    // digit: each one is read as 0 and gets the message "输入数字不是有效的十六进制数字".
    int badHalves = 0;
};
// The list form of a hexadecimal form: one entry per 16-digit group (the date from the
// first four bytes, the value from the last four, both in file order). keepFinalBar
// leaves the "|" after the last entry in place.
ListForm ListFromHex(QStringView hex, bool keepFinalBar);

// Puts an entry into the list: at most one entry gives both in date order (or the entry
// alone); otherwise the first entry of the same date is replaced or the entry appended,
// and the entries are sorted by date, ties in their order.
QString AddEntry(const QString &list, const QString &entry);

// The hexadecimal form of the list, 16 digits per entry. An empty entry gives a record of
// zeros; any other entry must be an eight-digit date, a comma and a finite number that
// fits single precision, else BadFormat naming the entry. fileHex is the hexadecimal
// form the list was read from: an entry that reads exactly as one of its records does
// (the user did not touch it) keeps that record's 16 digits, so values the list shows
// rounded to three decimals are written back as stored.
[[nodiscard]] Result<QString> HexFromList(const QString &list, QStringView fileHex = {});

// The bytes of a hexadecimal form to be written as a signal file: even length,
// hexadecimal digits only, whole 8-byte records, every date a valid yyyymmdd.
[[nodiscard]] Result<QByteArray> SignalBytesFromHex(QStringView hex);

// Reads a whole signal file; NotFound for a missing file.
[[nodiscard]] Result<QByteArray> ReadSignalBytes(const QString &path);
// Replaces the signal file atomically; its folder must exist.
[[nodiscard]] Status WriteSignalBytes(const QString &path, QByteArrayView bytes);

}  // namespace lumenra::store::tdx
