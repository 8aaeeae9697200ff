#include "base/ini.h"

#include "base/atomicfile.h"
#include "base/codec.h"
#include "base/textops.h"
#include "base/textfile.h"

#include <QByteArray>

#include <optional>
#include <vector>

namespace lumenra {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }
bool IsBlank(QChar c) { return c.unicode() < 0x80 && IsBlank(char(c.unicode())); }

template <class View>
View Trimmed(View v)
{
    qsizetype b = 0, e = v.size();
    while (b < e && IsBlank(v[b]))
        ++b;
    while (e > b && IsBlank(v[e - 1]))
        --e;
    return v.sliced(b, e - b);
}

// Section and key names match regardless of ASCII letter case only.
bool SameName(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x >= 'A' && x <= 'Z')
            x = char16_t(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = char16_t(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

enum class LineKind { Blank, Comment, Section, Key, Other };

struct Line {
    qsizetype begin = 0;  // first byte
    qsizetype end = 0;    // end of the content, before the line break
    qsizetype next = 0;   // first byte of the next line
    LineKind kind = LineKind::Blank;
    QString name;  // section or key name, trimmed
};

// The file's bytes cut into lines, each classified. Line breaks are CR LF, CR or LF.
struct IniFile {
    QByteArray bytes;
    bool utf8 = false;
    std::vector<Line> lines;

    QString decode(QByteArrayView b) const { return utf8 ? QString::fromUtf8(b) : codec::Decode(b); }
    QByteArray encode(const QString &s) const { return utf8 ? s.toUtf8() : codec::Encode(s); }
    QByteArrayView content(const Line &l) const { return QByteArrayView(bytes).sliced(l.begin, l.end - l.begin); }

    void parse()
    {
        utf8 = codec::HasUtf8Bom(bytes);
        qsizetype pos = utf8 ? 3 : 0;
        const qsizetype n = bytes.size();
        while (pos < n) {
            Line line;
            line.begin = pos;
            qsizetype e = pos;
            while (e < n && bytes[e] != '\r' && bytes[e] != '\n')
                ++e;
            line.end = e;
            if (e < n)
                e += (bytes[e] == '\r' && e + 1 < n && bytes[e + 1] == '\n') ? 2 : 1;
            line.next = e;
            classify(line);
            lines.push_back(std::move(line));
            pos = e;
        }
    }

    void classify(Line &line) const
    {
        const QByteArrayView raw = Trimmed(content(line));
        if (raw.isEmpty()) {
            line.kind = LineKind::Blank;
        } else if (raw[0] == ';') {
            line.kind = LineKind::Comment;
        } else if (raw[0] == '[') {
            // Decoded before looking for "]": in code page 936 that byte can also be
            // the second half of a double-byte character.
            const QString text = decode(raw);
            const qsizetype close = text.lastIndexOf(QLatin1Char(']'));
            if (close > 0) {
                line.kind = LineKind::Section;
                line.name = Trimmed(QStringView(text).sliced(1, close - 1)).toString();
            } else {
                line.kind = LineKind::Other;
            }
        } else {
            line.kind = LineKind::Key;
            // "=" (0x3D) never occurs inside a double-byte character.
            const qsizetype eq = raw.indexOf('=');
            line.name = decode(Trimmed(eq < 0 ? raw : raw.first(eq)));
        }
    }

    // Index of the first section header with this name.
    std::optional<size_t> findSection(QStringView section) const
    {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].kind == LineKind::Section && SameName(lines[i].name, section))
                return i;
        return std::nullopt;
    }

    // Index one past the section's last line (the next header or the end).
    size_t sectionEnd(size_t header) const
    {
        size_t i = header + 1;
        while (i < lines.size() && lines[i].kind != LineKind::Section)
            ++i;
        return i;
    }

    std::optional<size_t> findKey(size_t header, QStringView key) const
    {
        const size_t end = sectionEnd(header);
        for (size_t i = header + 1; i < end; ++i)
            if (lines[i].kind == LineKind::Key && SameName(lines[i].name, key))
                return i;
        return std::nullopt;
    }

    QString value(const Line &line) const
    {
        const QByteArrayView raw = content(line);
        const qsizetype eq = raw.indexOf('=');
        if (eq < 0)
            return {};
        return decode(Trimmed(raw.sliced(eq + 1)));
    }
};

// The parsed file; a missing file is an empty one, an unreadable one an error.
Result<IniFile> Load(const QString &path)
{
    Result<QByteArray> bytes = ReadFileBytes(path);
    if (!bytes.ok())
        return bytes.status;
    IniFile file;
    file.bytes = std::move(bytes.value);
    file.parse();
    return file;
}

// The value as the 1440-byte profile buffer returns it: at most 1439 bytes of code
// page 936, never half a double-byte character.
QString CutToValueBytes(const QString &value)
{
    if (value.size() * 2 <= kIniValueBytes)
        return value;
    int bytes = 0;
    qsizetype i = 0;
    for (; i < value.size(); ++i) {
        const int w = codec::ByteWidth(value[i]);
        if (bytes + w > kIniValueBytes)
            break;
        bytes += w;
    }
    if (i < value.size() && i > 0 && value[i - 1].isHighSurrogate() && value[i].isLowSurrogate())
        --i;
    return value.left(i);
}

QString Unquoted(const QString &value)
{
    if (value.size() >= 2) {
        const QChar q = value.front();
        if ((q == QLatin1Char('"') || q == QLatin1Char('\'')) && value.back() == q)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

}  // namespace

namespace {

std::optional<QString> ReadValue(const QString &iniPath, const QString &section, const QString &key)
{
    const Result<IniFile> loaded = Load(iniPath);
    if (!loaded.ok())
        return {};
    const IniFile &file = loaded.value;
    const auto header = file.findSection(Trimmed(QStringView(section)));
    if (!header)
        return {};
    const auto line = file.findKey(*header, Trimmed(QStringView(key)));
    if (!line)
        return {};
    return Unquoted(file.value(file.lines[*line]));
}

// A value as the profile functions hand it over: in a buffer that ends at its first NUL.
QString UpToNul(const QString &value)
{
    const qsizetype nul = value.indexOf(QChar(0));
    return nul < 0 ? value : value.left(nul);
}

}  // namespace

QString IniRead(const QString &iniPath, const QString &section, const QString &key)
{
    const std::optional<QString> value = ReadValue(iniPath, section, key);
    return value ? CutToValueBytes(UpToNul(*value)) : QString();
}

QString IniReadFull(const QString &iniPath, const QString &section, const QString &key)
{
    return UpToNul(ReadValue(iniPath, section, key).value_or(QString()));
}


Status IniWrite(const QString &iniPath, const QString &section, const QString &key, const QString &value)
{
    if (HoldsLineBreak(section) || HoldsLineBreak(key) || HoldsLineBreak(value))
        return Status::BadFormat(QStringLiteral("IniWrite"),
                                 iniPath + QStringLiteral(": line break in a section, key or value"));
    const Result<IniFile> loaded = Load(iniPath);
    if (!loaded.ok())
        return loaded.status;  // never overwrite a file that could not be read
    const IniFile &file = loaded.value;

    const QString sectionName = Trimmed(QStringView(section)).toString();
    const QString keyName = Trimmed(QStringView(key)).toString();
    static const QByteArray crlf("\r\n");
    QByteArray out;
    out.reserve(file.bytes.size() + keyName.size() + value.size() + sectionName.size() + 16);

    const auto header = file.findSection(sectionName);
    if (header) {
        if (const auto at = file.findKey(*header, keyName)) {
            // Replace the key's line, keeping the file's own spelling of the key.
            const Line &line = file.lines[*at];
            const QByteArrayView raw = file.content(line);
            const qsizetype eq = raw.indexOf('=');
            const QByteArrayView spelling = Trimmed(eq < 0 ? raw : raw.first(eq));
            out.append(QByteArrayView(file.bytes).first(line.begin));
            out.append(spelling);
            out.append('=');
            out.append(file.encode(value));
            out.append(QByteArrayView(file.bytes).sliced(line.end));
        } else {
            // A new key goes right after the section's last key (or its header).
            size_t after = *header;
            const size_t end = file.sectionEnd(*header);
            for (size_t i = *header + 1; i < end; ++i)
                if (file.lines[i].kind == LineKind::Key)
                    after = i;
            const Line &line = file.lines[after];
            out.append(QByteArrayView(file.bytes).first(line.next));
            if (line.next == line.end)  // the last line of the file had no line break
                out.append(crlf);
            out.append(file.encode(keyName + QLatin1Char('=') + value));
            out.append(crlf);
            out.append(QByteArrayView(file.bytes).sliced(line.next));
        }
    } else {
        // A new section goes at the end of the file.
        out.append(file.bytes);
        const qsizetype start = file.utf8 ? 3 : 0;
        if (out.size() > start && out.back() != '\n' && out.back() != '\r')
            out.append(crlf);
        out.append(file.encode(QLatin1Char('[') + sectionName + QLatin1Char(']')));
        out.append(crlf);
        out.append(file.encode(keyName + QLatin1Char('=') + value));
        out.append(crlf);
    }
    return ReplaceFileAtomically(iniPath, out);
}

}  // namespace lumenra
