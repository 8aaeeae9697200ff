#include "store/inputtext.h"

#include "base/codec.h"
#include "base/crlflines.h"
#include "base/textfile.h"
#include "base/textrules.h"
#include "base/workpool.h"
#include "store/fastparse.h"
#include "store/storepaths.h"

#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace lumenra::store::detail {

namespace {

// Line ends and the first non-ASCII byte of a text, counted in blocks on the workers.
struct TextShape {
    qsizetype cr = 0, lf = 0, crlf = 0;
    qsizetype firstNonAscii = 0;  // the text's size when there is none
    bool canonicalLineEnds() const { return cr == lf && lf == crlf; }
};

TextShape ShapeOf(QByteArrayView text, int workers)
{
    constexpr qsizetype kBlock = qsizetype(256) * 1024;
    const qsizetype blocks = std::max<qsizetype>(1, (text.size() + kBlock - 1) / kBlock);
    std::vector<TextShape> part(static_cast<size_t>(blocks));
    RunJobs(
        blocks, workers,
        [&](qsizetype k) {
            const qsizetype from = k * kBlock;
            const qsizetype to = std::min(text.size(), from + kBlock);
            TextShape &s = part[size_t(k)];
            const LineEndCounts c = CountLineEnds(text, from, to);
            s.cr = qsizetype(c.cr);
            s.lf = qsizetype(c.lf);
            s.crlf = qsizetype(c.crlf);
            const bool high = c.high;
            s.firstNonAscii = high ? codec::FirstNonAscii(text, from, to) : to;
        },
        [] { return true; });
    TextShape all;
    all.firstNonAscii = text.size();
    for (qsizetype k = 0; k < blocks; ++k) {
        const TextShape &s = part[size_t(k)];
        all.cr += s.cr;
        all.lf += s.lf;
        all.crlf += s.crlf;
        // A block without one reports its own end.
        if (all.firstNonAscii == text.size() && s.firstNonAscii < std::min(text.size(), (k + 1) * kBlock))
            all.firstNonAscii = s.firstNonAscii;
    }
    return all;
}

// Every line end (CR LF, lone CR, lone LF) as CR LF.
QByteArray WithCrLf(QByteArrayView text)
{
    QByteArray out;
    out.reserve(text.size() + text.size() / 16 + 2);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = text[i];
        if (c == '\r') {
            if (i + 1 < n && text[i + 1] == '\n')
                ++i;
            out.append("\r\n", 2);
        } else if (c == '\n') {
            out.append("\r\n", 2);
        } else {
            out.append(c);
        }
    }
    return out;
}

// A text without TABs read as CSV (RFC 4180: fields in double quotes may hold commas,
// line ends and "" for a quote) and written with TABs between the fields; a line end
// inside quotes becomes a blank. Empty when some non-empty line has fewer than
// minFields fields, or there is no line at all.
std::optional<QByteArray> CsvAsTabs(QByteArrayView text, int minFields)
{
    QByteArray out;
    out.reserve(text.size() + 2);
    const qsizetype n = text.size();
    qsizetype i = 0;
    bool anyLine = false;
    while (i <= n) {
        // One record, up to the CR LF outside quotes.
        int fields = 1;
        bool empty = true;
        for (;;) {
            if (i < n && text[i] == '"') {
                empty = false;
                ++i;
                for (; i < n; ++i) {
                    if (text[i] == '"') {
                        if (i + 1 < n && text[i + 1] == '"') {
                            out.append('"');
                            ++i;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    if (text[i] == '\r' && i + 1 < n && text[i + 1] == '\n') {
                        out.append(' ');
                        ++i;
                        continue;
                    }
                    out.append(text[i]);
                }
            }
            // Unquoted text (or what follows a closing quote) up to the next comma or line end.
            while (i < n && text[i] != ',' && !(text[i] == '\r' && i + 1 < n && text[i + 1] == '\n')) {
                out.append(text[i++]);
                empty = false;
            }
            if (i < n && text[i] == ',') {
                out.append('\t');
                ++fields;
                empty = false;
                ++i;
                continue;
            }
            break;
        }
        if (!empty) {
            anyLine = true;
            if (fields < minFields)
                return std::nullopt;
        }
        if (i >= n)
            break;
        out.append("\r\n", 2);
        i += 2;
        if (i == n) {
            break;  // the text ends in CR LF: so does the result
        }
    }
    if (!anyLine)
        return std::nullopt;
    return out;
}

int FieldCount(InputKind kind) { return kind == InputKind::Series ? 3 : 2; }

bool LooksBinary(QByteArrayView bytes)
{
    static constexpr char kZip[] = "PK\x03\x04";
    static constexpr char kOle[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    if (bytes.startsWith(QByteArrayView(kZip, 4)) || bytes.startsWith(QByteArrayView(kOle, 8)))
        return true;
    return bytes.first(std::min<qsizetype>(bytes.size(), 4096)).contains('\0');
}

Status InputProblem(const QString &reason) { return Status::BadFormat(QString(), reason); }

}  // namespace

QString EmptyFileText() { return QStringLiteral("文件是空的"); }

QString NotTextFileText() { return QStringLiteral("不是文本文件，请在 Excel 中另存为“文本文件(制表符分隔)”"); }

Result<InputText> LoadInput(const QString &path, InputKind kind, int workers)
{
    // Read rather than mapped: a mapped file that another program shortens meanwhile
    // would end the process, and reading costs no more here.
    std::optional<LineEndCounts> counted;
    auto bytes = ReadFileBytesOnWorkers(path, workers, &counted);
    if (!bytes.ok())
        return bytes.status;
    InputText in;
    in.bytes_ = std::move(bytes.value);
    in.view_ = in.bytes_;
    if (in.view_.isEmpty())
        return InputProblem(EmptyFileText());
    const auto b0 = static_cast<unsigned char>(in.view_[0]);
    const auto b1 = in.view_.size() > 1 ? static_cast<unsigned char>(in.view_[1]) : 0u;
    if ((b0 == 0xFF && b1 == 0xFE) || (b0 == 0xFE && b1 == 0xFF)) {
        // UTF-16 with its byte-order mark: converted to UTF-8 once.
        const QByteArrayView units = in.view_.sliced(2, (in.view_.size() - 2) & ~qsizetype(1));
        QStringDecoder decode(b0 == 0xFF ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        const QString text = decode(units);
        in.bytes_ = text.toUtf8();
        in.view_ = in.bytes_;
        in.utf8_ = true;
    } else {
        in.utf8_ = codec::HasUtf8Bom(in.view_);
        if (in.utf8_)
            in.view_ = in.view_.sliced(3);
        if (LooksBinary(in.view_))
            return InputProblem(NotTextFileText());
    }
    if (in.view_.isEmpty())
        return InputProblem(EmptyFileText());

    // Counted while the file was read, unless it was read whole or converted since.
    TextShape shape;
    if (counted && in.view_.data() == in.bytes_.constData() && in.view_.size() == in.bytes_.size() && !in.utf8_) {
        shape.cr = qsizetype(counted->cr);
        shape.lf = qsizetype(counted->lf);
        shape.crlf = qsizetype(counted->crlf);
        shape.firstNonAscii = counted->high ? codec::FirstNonAscii(in.view_, 0, in.view_.size()) : in.view_.size();
    } else {
        shape = ShapeOf(in.view_, workers);
    }
    if (!in.utf8_ && shape.firstNonAscii < in.view_.size())
        in.utf8_ = codec::IsValidUtf8(in.view_, shape.firstNonAscii);
    if (!shape.canonicalLineEnds()) {
        QByteArray fixed = WithCrLf(in.view_);
        in.bytes_ = std::move(fixed);
        in.view_ = in.bytes_;
    }
    if (!in.view_.contains('\t')) {
        if (auto tabs = CsvAsTabs(in.view_, FieldCount(kind))) {
            in.bytes_ = std::move(*tabs);
            in.view_ = in.bytes_;
        }
    }
    return in;
}

void InputText::release()
{
    view_ = {};
    bytes_ = QByteArray();
}

QString DecodeField(QByteArrayView field, bool utf8) { return utf8 ? QString::fromUtf8(field) : codec::Decode(field); }

QString QuotedField(QByteArrayView field, bool utf8)
{
    constexpr qsizetype kMaxChars = 64;
    // No character takes more than four bytes: only the start needs decoding.
    QString text = DecodeField(field.first(std::min<qsizetype>(field.size(), kMaxChars * 4 + 4)), utf8);
    if (text.size() <= kMaxChars && field.size() <= kMaxChars * 4 + 4)
        return text;
    qsizetype cut = kMaxChars;
    if (text.size() > cut && text[cut - 1].isHighSurrogate())
        --cut;
    if (text.size() <= cut)
        return text;
    return text.left(cut) + QStringLiteral("…");
}

QByteArray FieldToGbk(QByteArrayView field, bool utf8)
{
    if (!utf8 || codec::IsAscii(field))
        return field.toByteArray();
    return codec::Encode(QString::fromUtf8(field));
}

qsizetype CharCount(QByteArrayView field, bool utf8)
{
    if (codec::IsAscii(field))
        return field.size();
    return DecodeField(field, utf8).size();
}

qsizetype SkipChars(QByteArrayView field, int n, bool utf8)
{
    qsizetype i = 0;
    for (int k = 0; k < n && i < field.size(); ++k) {
        const auto c = static_cast<unsigned char>(field[i]);
        if (c < 0x80) {
            ++i;
        } else if (!utf8) {
            i += codec::CharLengthAt(field, i);
        } else {
            // One UTF-8 sequence; a four-byte one is two characters of program text.
            const int len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            if (len == 4 && k + 1 < n)
                ++k;
            i = std::min(field.size(), i + len);
        }
    }
    return i;
}

QByteArray PrefixedCode(QByteArrayView f)
{
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (f.size() != 9 || f[6] != '.' || !letter(f[7]) || !letter(f[8]))
        return {};
    for (int i = 0; i < 6; ++i)
        if (f[i] < '0' || f[i] > '9')
            return {};
    return f.sliced(7).toByteArray().toUpper() + f.first(6).toByteArray();
}

bool HasDigit(QByteArrayView field)
{
    return std::any_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; });
}

CodeRead ReadCode(QByteArrayView codeField, bool utf8)
{
    CodeRead r;
    int32_t fast = 0;
    if (FastCodeNumber(codeField, fast)) {
        r.verdict = fast > kMaxCodeNumber ? CodeRead::Verdict::OutOfRange : CodeRead::Verdict::Ok;
        r.number = fast;
        return r;
    }
    const QByteArray prefixed = PrefixedCode(codeField);
    const QByteArrayView code = prefixed.isEmpty() ? codeField : QByteArrayView(prefixed);
    const qsizetype prefix = SkipChars(code, 2, utf8);
    const QByteArrayView head = code.first(prefix);
    // A prefix shorter than two characters, or one holding a digit (also a full-width one).
    auto fullWidthDigit = [](QChar c) { return c.unicode() >= 0xFF10 && c.unicode() <= 0xFF19; };
    const QString headText = DecodeField(head, utf8);
    if (prefix == code.size() || headText.size() < 2 || HasDigit(head) ||
        std::any_of(headText.begin(), headText.end(), fullWidthDigit))
        return r;
    // The digits LeadingNumber reads after the prefix (blanks are skipped, as it does).
    const QByteArrayView rest = code.sliced(prefix);
    qsizetype i = 0;
    auto blank = [&] { return i < rest.size() && (rest[i] == ' ' || rest[i] == '\t' || rest[i] == '\n'); };
    while (blank())
        ++i;
    if (i < rest.size() && (rest[i] == '+' || rest[i] == '-'))
        ++i;
    int digits = 0;
    for (; i < rest.size(); ++i) {
        if (rest[i] >= '0' && rest[i] <= '9')
            ++digits;
        else if (!blank())
            break;
    }
    if (digits < 6)
        return r;
    const double number = std::nearbyint(LeadingNumber(rest));
    r.verdict = number >= 0 && number <= kMaxCodeNumber ? CodeRead::Verdict::Ok : CodeRead::Verdict::OutOfRange;
    r.number = r.ok() ? int32_t(number) : 0;
    return r;
}

QString SkipReasonText(SkipReason why)
{
    switch (why) {
    case SkipReason::NoTab:
        return QStringLiteral("没有用制表符（TAB）分隔的字段");
    case SkipReason::BadCode:
        return QStringLiteral("代码不对（应为SH600000或600000.SH的形式）");
    case SkipReason::BadValue:
        return QStringLiteral("数值不是数字");
    }
    return {};
}

void SkippedLines::add(SkipReason why, qsizetype lineNumber, QByteArrayView piece, bool utf8)
{
    ++count;
    ++byReason[int(why)];
    if (firstLine == 0 || lineNumber < firstLine) {
        firstLine = lineNumber;
        firstReason = why;
        // TABs shown as blanks: the text stands inside a log line.
        firstText = QuotedField(piece, utf8).replace(QLatin1Char('\t'), QLatin1Char(' '));
    }
}

void SkippedLines::merge(const SkippedLines &other)
{
    if (other.count == 0)
        return;
    count += other.count;
    for (int i = 0; i < kSkipReasons; ++i)
        byReason[i] += other.byReason[i];
    if (firstLine == 0 || other.firstLine < firstLine) {
        firstLine = other.firstLine;
        firstReason = other.firstReason;
        firstText = other.firstText;
    }
}

bool IsBlankPiece(QByteArrayView piece)
{
    return std::all_of(piece.begin(), piece.end(), [](char c) { return c == ' ' || c == '\t'; });
}

}  // namespace lumenra::store::detail
