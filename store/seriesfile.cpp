#include "store/seriesfile.h"

#include "base/textfile.h"

#include <charconv>

namespace lumenra::store {

int SevenDigitText(float value, char *buf)
{
    if (value == 0 || !std::isfinite(value)) {
        buf[0] = '0';
        return 1;
    }
    // d.dddddde±x: seven significant digits, rounded from the exact binary value.
    char sci[32];
    const auto r = std::to_chars(sci, sci + sizeof sci, double(value), std::chars_format::scientific, 6);
    const char *p = sci;
    int n = 0;
    if (*p == '-') {
        buf[n++] = '-';
        ++p;
    }
    char digits[8];
    int nd = 0;
    for (; p != r.ptr && *p != 'e'; ++p)
        if (*p != '.')
            digits[nd++] = *p;
    int exp = 0;
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), r.ptr, exp);
    while (nd > 1 && digits[nd - 1] == '0')
        --nd;
    if (exp >= 0) {
        for (int i = 0; i <= exp; ++i)
            buf[n++] = i < nd ? digits[i] : '0';
        if (nd > exp + 1) {
            buf[n++] = '.';
            for (int i = exp + 1; i < nd; ++i)
                buf[n++] = digits[i];
        }
    } else {
        buf[n++] = '0';
        buf[n++] = '.';
        for (int i = 0; i < -exp - 1; ++i)
            buf[n++] = '0';
        for (int i = 0; i < nd; ++i)
            buf[n++] = digits[i];
    }
    return n;
}

QString SevenDigitText(float value)
{
    char buf[80];
    return QString::fromLatin1(buf, SevenDigitText(value, buf));
}

std::vector<SeriesRecord> DecodeStoredSeries(QByteArrayView bytes)
{
    std::vector<SeriesRecord> records;
    records.reserve(size_t(bytes.size() / kSeriesRecordSize));
    for (SeriesRecord r; DecodeSeriesFrom(bytes, r);)
        if (r.time >= 1)
            records.push_back(r);
    return records;
}

Result<std::vector<SeriesRecord>> ReadSeriesFile(const QString &path)
{
    auto bytes = ReadFileBytes(path);
    if (!bytes.ok())
        return bytes.status;
    return DecodeStoredSeries(bytes.value);
}

Status WriteSeriesFile(const QString &path, const std::vector<SeriesRecord> &records, SyncMode sync)
{
    return ReplaceFileAtomically(path, EncodeSeriesFile(records), sync);
}

}  // namespace lumenra::store
