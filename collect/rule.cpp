// The collection rule: escaping of values, the 28 rule lines, rule files and the rule
// sections of the settings file, and the preparation of pages under the rule.
#include "rule.h"

#include "base/codec.h"
#include "base/textops.h"
#include "base/fspath.h"
#include "base/ini.h"
#include "base/numtext.h"
#include "base/platform/process.h"
#include "base/textfile.h"
#include "store/dataitems.h"
#include "base/textrules.h"
#include "text/clean.h"

#include <QDir>

#include <algorithm>
#include <iterator>
#include <utility>

namespace lumenra::collect {

namespace {

using Step = std::pair<QStringView, QStringView>;

QString ApplySteps(QString text, std::initializer_list<Step> steps)
{
    for (const Step &s : steps)
        text.replace(s.first.toString(), s.second.toString());
    return text;
}

constexpr QStringView kCrLf = u"\r\n";
constexpr QStringView kCr = u"\r";
constexpr QStringView kLf = u"\n";
constexpr QStringView kTab = u"\t";
constexpr QStringView kQuote = u"\"";
constexpr QStringView kNewLineToken = u"{n}";
constexpr QStringView kQuoteToken = u"{“}";
constexpr QStringView kOpenToken = u"{ぁ}";
constexpr QStringView kCloseToken = u"{ぃ}";
constexpr QStringView kTabToken = u"{√}";
constexpr QStringView kLfToken = u"{×}";

bool IsPost(const QString &line) { return LeadingNumber(QStringView(line)) == 1.0; }

}  // namespace

namespace {

constexpr QStringView kBraceToken = u"{{}";  // a literal "{" that would begin a token
constexpr QStringView kValueTokens[] = {kNewLineToken, kQuoteToken, kOpenToken, kCloseToken,
                                        kTabToken,     kLfToken,    kBraceToken};

// The token of the value tokens that starts at text[at], if any.
QStringView TokenAt(QStringView text, qsizetype at)
{
    for (QStringView token : kValueTokens)
        if (text.sliced(at).startsWith(token))
            return token;
    return {};
}

}  // namespace

QString EscapeRuleValue(const QString &value)
{
    // A "{" the user typed that begins a token's text is kept as "{{}", so that "{n}"
    // typed into a value comes back as "{n}" and not as a line break.
    QString guarded;
    if (value.contains(u'{')) {
        guarded.reserve(value.size() + 8);
        for (qsizetype i = 0; i < value.size(); ++i) {
            if (value.at(i) == u'{' && !TokenAt(value, i).isEmpty())
                guarded += kBraceToken;
            else
                guarded += value.at(i);
        }
    } else {
        guarded = value;
    }
    return ApplySteps(guarded, {{kCrLf, kNewLineToken},
                                {kCr, kNewLineToken},
                                {kQuote, kQuoteToken},
                                {u"[", kOpenToken},
                                {u"]", kCloseToken},
                                {kTab, kTabToken},
                                {kLf, kLfToken}});
}

QString EscapeSectionName(const QString &name)
{
    return ApplySteps(name, {{kCrLf, kNewLineToken},
                             {kCr, kNewLineToken},
                             {kQuote, kQuoteToken},
                             {u"[", kOpenToken},
                             {u"]", kCloseToken},
                             {u"(", u"{（}"},
                             {u")", u"{）}"},
                             {kLf, kLfToken},
                             {kTab, kTabToken}});
}

QString UnescapeRuleValue(const QString &value)
{
    // One pass from left to right: every token stands for its character, "{{}" for "{".
    // Without "{{}" this is the replace-all sequence {n}, {“}, {ぁ}, {ぃ}, {√}, {×}: no
    // token's character begins another token.
    if (!value.contains(u'{'))
        return value;
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size();) {
        const QStringView token = TokenAt(value, i);
        if (token.isEmpty()) {
            out += value.at(i++);
            continue;
        }
        if (token == kNewLineToken)
            out += kCrLf;
        else if (token == kQuoteToken)
            out += kQuote;
        else if (token == kOpenToken)
            out += u'[';
        else if (token == kCloseToken)
            out += u']';
        else if (token == kTabToken)
            out += kTab;
        else if (token == kLfToken)
            out += kLf;
        else
            out += u'{';
        i += token.size();
    }
    return out;
}

QString RuleNumberText(const QString &text) { return ShortestNumberText(LeadingNumber(QStringView(text))); }

namespace {

// How each of the lines 1..28 is read into its field: as written, reversed from its
// escaped form, as a number, or as a flag that is on when the line's number is 1.
using LineReader = void (*)(RuleRecord &, const QString &);

template <QString RuleRecord::*Field>
void AsWritten(RuleRecord &rule, const QString &line)
{
    rule.*Field = line;
}

template <QString RuleRecord::*Field>
void Unescaped(RuleRecord &rule, const QString &line)
{
    rule.*Field = UnescapeRuleValue(line);
}

template <QString RuleRecord::*Field>
void AsNumber(RuleRecord &rule, const QString &line)
{
    rule.*Field = RuleNumberText(line);
}

template <MethodChoice RuleRecord::*Field>
void AsMethod(RuleRecord &rule, const QString &line)
{
    rule.*Field = IsPost(line) ? MethodChoice::Post : MethodChoice::Get;
}

void AsGb2312Flag(RuleRecord &rule, const QString &line) { rule.decodeGb2312 = IsPost(line); }

constexpr LineReader kLineReaders[] = {
    Unescaped<&RuleRecord::listSeparator>,   // 1
    Unescaped<&RuleRecord::dataSeparator>,   // 2
    AsWritten<&RuleRecord::codeIndex>,       // 3
    AsWritten<&RuleRecord::timeIndex>,       // 4
    AsWritten<&RuleRecord::stringIndex>,     // 5
    AsWritten<&RuleRecord::valueIndex>,      // 6
    Unescaped<&RuleRecord::startMarker>,     // 7
    Unescaped<&RuleRecord::endMarker>,       // 8
    Unescaped<&RuleRecord::timeStart>,       // 9
    Unescaped<&RuleRecord::timeEnd>,         // 10
    AsWritten<&RuleRecord::fixedTime>,       // 11
    Unescaped<&RuleRecord::filter>,          // 12
    Unescaped<&RuleRecord::finalFilter>,     // 13
    Unescaped<&RuleRecord::finalReplace>,    // 14
    AsWritten<&RuleRecord::preAddress>,      // 15
    Unescaped<&RuleRecord::preStart>,        // 16
    Unescaped<&RuleRecord::preEnd>,          // 17
    AsGb2312Flag,                            // 18
    AsNumber<&RuleRecord::firstPage>,        // 19
    AsNumber<&RuleRecord::lastPage>,         // 20
    AsMethod<&RuleRecord::preMethod>,        // 21
    AsMethod<&RuleRecord::mainMethod>,       // 22
    Unescaped<&RuleRecord::postBody>,        // 23
    Unescaped<&RuleRecord::referer>,         // 24
    Unescaped<&RuleRecord::combination>,     // 25
    Unescaped<&RuleRecord::valueFilter>,     // 26
    AsNumber<&RuleRecord::pageInterval>,     // 27
    Unescaped<&RuleRecord::refreshAddress>,  // 28
};
static_assert(std::size(kLineReaders) == kRuleFieldLines);

}  // namespace

Status ApplyRuleLines(const QStringList &lines, RuleRecord &rule)
{
    // Lines are read in order, so a short file sets the fields of the lines it has.
    for (int n = 1; n <= kRuleFieldLines; ++n) {
        if (n >= lines.size())
            return Status::BadFormat(
                QStringLiteral("应用规则行"),
                QStringLiteral("the rule has %1 of its %2 lines").arg(lines.size()).arg(kRuleFieldLines + 1));
        kLineReaders[n - 1](rule, lines[n]);
    }
    return Status::Ok();
}

QStringList SplitRuleFile(const QString &text)
{
    if (text.isEmpty())
        return {};
    return text.split(kCrLf.toString(), Qt::KeepEmptyParts);
}

QString RuleFilePath(const QString &programDir, const QString &name)
{
    return QDir(ToFsPath(programDir)).filePath(QStringLiteral("plug/") + name + QStringLiteral(".qov"));
}

Result<QStringList> ReadRuleFile(const QString &path)
{
    if (const Status regular = CheckSourceFile(ToFsPath(path), kMaxRuleFileBytes); !regular.ok())
        return regular;
    Result<QByteArray> bytes = ReadFileBytes(ToFsPath(path), true);
    if (!bytes.ok())
        return bytes.status;
    // Rule files are code page 936 text; UTF-16 (a byte-order mark, or NUL bytes) is not.
    const QByteArray &b = bytes.value;
    if (b.startsWith("\xFF\xFE") || b.startsWith("\xFE\xFF") || b.contains('\0'))
        return Status::BadFormat(QStringLiteral("ReadRuleFile"),
                                 path + QStringLiteral(": not a code page 936 text file (UTF-16 or binary)"));
    return SplitRuleFile(codec::DecodeFile(bytes.value));
}

Status WriteRuleSettings(const QString &settingsFile, const QString &dzhDirectory, const QString &dataSource,
                         const RuleRecord &rule, const store::DataItemList &dataItems)
{
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    const store::DataItem *chosen = dataItems.selectedItem();
    // With no data name chosen the id is the number in the data-number box.
    const QString dataId = chosen ? QString::number(chosen->number) : RuleNumberText(dataItems.dataNumber);
    const std::pair<QString, QString> keys[] = {
        {QStringLiteral("列表分隔符"), EscapeRuleValue(rule.listSeparator)},
        {QStringLiteral("数据分隔符"), EscapeRuleValue(rule.dataSeparator)},
        {QStringLiteral("数据号"), chosen ? chosen->name : QString()},
        {QStringLiteral("数据id"), dataId},
        {QStringLiteral("代码序号"), rule.codeIndex},
        {QStringLiteral("时间序号"), rule.timeIndex},
        {QStringLiteral("字符串序号"), rule.stringIndex},
        {QStringLiteral("数值序号"), rule.valueIndex},
        {QStringLiteral("起点"), EscapeRuleValue(rule.startMarker)},
        {QStringLiteral("终点"), EscapeRuleValue(rule.endMarker)},
        {QStringLiteral("过滤字符"), EscapeRuleValue(rule.filter)},
        {QStringLiteral("过滤字符2"), EscapeRuleValue(rule.finalFilter)},
        {QStringLiteral("过滤字符3"), EscapeRuleValue(rule.valueFilter)},
        {QStringLiteral("时间起点"), EscapeRuleValue(rule.timeStart)},
        {QStringLiteral("时间终点"), EscapeRuleValue(rule.timeEnd)},
        {QStringLiteral("固定时间"), EscapeRuleValue(rule.fixedTime)},
        {QStringLiteral("预先采集"), rule.preAddress},
        {QStringLiteral("预起点"), EscapeRuleValue(rule.preStart)},
        {QStringLiteral("预终点"), EscapeRuleValue(rule.preEnd)},
        {QStringLiteral("最终替换"), EscapeRuleValue(rule.finalReplace)},
        {QStringLiteral("最终替换3"), QString()},
        {QStringLiteral("不需转码"), flag(rule.decodeGb2312)},
        {QStringLiteral("起点页码"), RuleNumberText(rule.firstPage)},
        {QStringLiteral("终点页码"), RuleNumberText(rule.lastPage)},
        {QStringLiteral("Method0"), flag(rule.prePost())},
        {QStringLiteral("Method"), flag(rule.mainPost())},
        {QStringLiteral("Post内容"), EscapeRuleValue(rule.postBody)},
        {QStringLiteral("来路"), EscapeRuleValue(rule.referer)},
        {QStringLiteral("组合字符串"), EscapeRuleValue(rule.combination)},
        {QStringLiteral("间隔页码"), RuleNumberText(rule.pageInterval)},
        {QStringLiteral("多页采集时刷新指定网址"), EscapeRuleValue(rule.refreshAddress)},
    };

    const auto write = [&](const QString &section, const QString &key, const QString &value) -> Status {
        if (HoldsLineBreak(section) || HoldsLineBreak(value))
            return Status::BadFormat(
                QStringLiteral("规则保存"),
                QStringLiteral("[%1] %2: the value holds a line break or NUL and was not written").arg(section, key));
        if (const Status s = IniWrite(settingsFile, section, key, value); !s)
            return Status::Error(s.code(), QStringLiteral("规则保存"),
                                 QStringLiteral("[%1] %2 could not be written: %3").arg(section, key, s.message()));
        return Status::Ok();
    };

    // A key that cannot be written is skipped and the others are still written, so one
    // bad value does not leave the rest of the section as it was; the first failure is
    // the one reported.
    Status first = write(QStringLiteral("大智慧目录"), QStringLiteral("目录"), dzhDirectory);
    const QString section = EscapeSectionName(dataSource);
    for (const auto &[key, value] : keys)
        if (Status s = write(section, key, value); !s && first.ok())
            first = s;
    return first;
}

double UploadSetting(const QString &programDir)
{
    const QString odl = QDir(ToFsPath(programDir)).filePath(QStringLiteral("odl.ini"));
    return LeadingNumber(QStringView(IniRead(odl, QStringLiteral("自动化"), QStringLiteral("上传"))));
}

bool UploadModeOn(const QString &programDir) { return UploadSetting(programDir) != 0.0; }

namespace {

// The part of a text between the whole-content markers: after the first start marker,
// up to the first end marker found after it; a marker that is empty or not found does
// not narrow the part.
struct MarkedPart {
    qsizetype from;
    qsizetype to;
};

MarkedPart MarkersIn(const QString &text, const RuleRecord &rule)
{
    MarkedPart part{0, text.size()};
    if (!rule.startMarker.isEmpty())
        if (const qsizetype at = text.indexOf(rule.startMarker); at >= 0)
            part.from = at + rule.startMarker.size();
    if (!rule.endMarker.isEmpty())
        if (const qsizetype at = QStringView(text).sliced(part.from).indexOf(rule.endMarker); at >= 0)
            part.to = part.from + at;
    return part;
}

}  // namespace

void CutMarkers(QString &source, const RuleRecord &rule)
{
    // The part is copied once; a page-sized copy is asked for in large pages (a few
    // faults instead of one per 4 KiB).
    const auto [from, to] = MarkersIn(source, rule);
    if (from == 0 && to == source.size())
        return;
    QString cut(to - from, Qt::Uninitialized);
    if (cut.size() >= (qsizetype(2) << 20))
        platform::PreferLargePages(cut.data(), cut.size() * qsizetype(sizeof(QChar)));
    std::copy(source.constData() + from, source.constData() + to, cut.data());
    source = std::move(cut);
}

Result<QString> PreparePage(QString page, const RuleRecord &rule, const text::Clock &clock, qsizetype maxChars)
{
    if (rule.filter.isEmpty()) {
        CutMarkers(page, rule);
        return page;
    }
    // The filter reads the part between the markers where it lies in the page, so a
    // page that is also kept as fetched is not copied before it is filtered.
    const auto [from, to] = MarkersIn(page, rule);
    text::CleanBudget budget(maxChars);
    if (from == 0 && to == page.size())
        return text::ApplyFilterListBounded(page, rule.filter, clock, budget);
    const QString part = QString::fromRawData(page.constData() + from, to - from);
    Result<QString> out = text::ApplyFilterListBounded(part, rule.filter, clock, budget);
    // Nothing matched: the result is the borrowed part itself, which must not outlive
    // the page.
    if (out.ok() && out.value.constData() == part.constData())
        out.value = QString(part.constData(), part.size());
    return out;
}

QString JoinPages(const QStringList &prepared, const QString &listSeparator)
{
    if (prepared.size() == 1)
        return prepared.first();
    QString joined;
    for (const QString &text : prepared) {
        if (text.isEmpty())
            continue;
        if (!joined.isEmpty())
            joined += listSeparator;
        joined += text;
    }
    return joined;
}

Result<QString> PreparePages(const QStringList &pages, const RuleRecord &rule, const text::Clock &clock,
                             qsizetype maxChars)
{
    QStringList prepared;
    prepared.reserve(pages.size());
    for (const QString &page : pages) {
        Result<QString> ready = PreparePage(page, rule, clock, maxChars);
        if (!ready.ok())
            return ready.status;
        prepared.append(std::move(ready.value));
    }
    return JoinPages(prepared, rule.listSeparator);
}

QString PreparationKey(const RuleRecord &rule)
{
    return rule.startMarker + QChar(0) + rule.endMarker + QChar(0) + rule.filter + QChar(0) + rule.listSeparator;
}

}  // namespace lumenra::collect
