// The INI reader and writer on a random file and a random section, key and value.
//
// Input layout: bytes 0-1 the little-endian length of the file's bytes, byte 2 flags
// (bit 0: the file exists), then the file's bytes (cut to what is there), then section,
// key and value in code page 936, separated by byte 0x01.
//
// Inputs whose names or value an INI line cannot carry are left out: a line break or
// NUL anywhere, a character code page 936 lacks, a key that starts with ";" or "[" or
// holds "=". For the others, after IniWrite(section, key, value):
//   - the write succeeds,
//   - IniRead(section, key) gives the value as a profile reader returns it: blanks
//     around it dropped, one pair of matching quotes dropped, cut to 1439 bytes,
//   - every other key of the file reads as before,
//   - writing the same value again leaves the file byte for byte as it is.
#include "fuzz_support.h"

#include "base/codec.h"
#include "base/ini.h"


#include <utility>

using namespace lumenra;
using namespace lumenra::fuzz;

namespace {

bool IsBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\v' || c == u'\f'; }

QString TrimBlanks(QString s)
{
    while (!s.isEmpty() && IsBlank(s.front()))
        s.remove(0, 1);
    while (!s.isEmpty() && IsBlank(s.back()))
        s.chop(1);
    return s;
}

bool SameName(const QString &a, const QString &b)
{
    auto lower = [](const QString &s) {
        QString out = TrimBlanks(s);
        for (QChar &c : out)
            if (c >= u'A' && c <= u'Z')
                c = QChar(c.unicode() + 32);
        return out;
    };
    return lower(a) == lower(b);
}

// What a profile reader returns for a written value.
QString AsRead(const QString &value)
{
    QString v = TrimBlanks(value);
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    int bytes = 0;
    qsizetype n = 0;
    for (; n < v.size(); ++n) {
        const int width = int(codec::Encode(QStringView(v).sliced(n, 1)).size());
        if (bytes + width > kIniValueBytes)
            break;
        bytes += width;
    }
    return v.left(n);
}

bool Representable(const QString &s)
{
    for (QChar c : s)
        if (c == u'\r' || c == u'\n' || c == u'\0')
            return false;
    return codec::Decode(codec::Encode(s)) == s;
}

// (section, key) pairs that the file seems to hold, for probing with IniRead: a rough
// scan is enough, since every probe is read before and after the write.
std::vector<std::pair<QString, QString>> Probes(const QByteArray &bytes)
{
    std::vector<std::pair<QString, QString>> out;
    QString section;
    QByteArray normalized = bytes;
    normalized.replace("\r\n", "\n").replace('\r', '\n');
    for (const QByteArray &line : normalized.split('\n')) {
        const QByteArray raw = line.trimmed();
        if (raw.isEmpty() || raw.startsWith(';'))
            continue;
        if (raw.startsWith('[')) {
            const QString text = codec::Decode(raw);
            if (const qsizetype close = text.lastIndexOf(u']'); close > 0)
                section = text.mid(1, close - 1);
            continue;
        }
        const qsizetype eq = raw.indexOf('=');
        out.push_back({section, codec::Decode(eq < 0 ? raw : raw.first(eq))});
        if (out.size() == 32)
            break;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return -1;
    const size_t length = std::min<size_t>(data[0] | (size_t(data[1]) << 8), size - 3);
    const bool exists = data[2] & 1;
    const QByteArray fileBytes(reinterpret_cast<const char *>(data) + 3, qsizetype(length));
    const QList<QByteArray> parts =
        QByteArray(reinterpret_cast<const char *>(data) + 3 + length, qsizetype(size - 3 - length)).split('\x01');
    const QString section = codec::Decode(parts.value(0));
    const QString key = codec::Decode(parts.value(1));
    const QString value = codec::Decode(parts.value(2));
    const QString trimmedKey = TrimBlanks(key);
    if (!Representable(section) || !Representable(key) || !Representable(value) || trimmedKey.startsWith(u';') ||
        trimmedKey.startsWith(u'[') || trimmedKey.contains(u'='))
        return -1;

    Scratch &scratch = Scratch::get();
    scratch.reset();
    const fs::path ini = scratch.dir() / "Lumenra_setup.ini";
    if (exists)
        WriteFile(ini, fileBytes.toStdString());
    const QString path = Q(ini);

    std::vector<std::pair<std::pair<QString, QString>, QString>> probes;
    for (const auto &[s, k] : Probes(exists ? fileBytes : QByteArray()))
        if (!(SameName(s, section) && SameName(k, key)))
            probes.push_back({{s, k}, IniRead(path, s, k)});

    LUMENRA_FUZZ_REQUIRE(IniWrite(path, section, key, value), "IniWrite failed");
    const QString read = IniRead(path, section, key);
    LUMENRA_FUZZ_REQUIRE(read == AsRead(value), "wrote \"" + Utf8(value) + "\" to [" + Utf8(section) + "] " +
                                                    Utf8(key) + ", read back \"" + Utf8(read) + "\"");
    for (const auto &[names, old] : probes) {
        const QString now = IniRead(path, names.first, names.second);
        LUMENRA_FUZZ_REQUIRE(now == old, "writing [" + Utf8(section) + "] " + Utf8(key) + " changed [" +
                                             Utf8(names.first) + "] " + Utf8(names.second) + " from \"" + Utf8(old) +
                                             "\" to \"" + Utf8(now) + "\"");
    }

    const std::string once = ReadFile(ini);
    LUMENRA_FUZZ_REQUIRE(IniWrite(path, section, key, value), "the second IniWrite failed");
    LUMENRA_FUZZ_REQUIRE(ReadFile(ini) == once, "writing the same value again changed the file");
    return 0;
}
