// The rule record: escaping tables and round trips, rule files, the settings sections
// and the refusal of values that would break an INI line.
#include "base/codec.h"
#include "base/ini.h"
#include "collect/rule.h"
#include "store/dataitems.h"
#include "../common/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace lumenra;
using namespace lumenra::collect;
using lumenra::testing::ReadBytes;
using lumenra::testing::WriteBytes;

TEST(RuleEscaping, Tables)
{
    struct Row {
        const char *what;
        QString in;
        QString value;    // EscapeRuleValue
        QString section;  // EscapeSectionName
    };
    const Row rows[] = {
        {"CR LF separator", QStringLiteral("\r\n"), QStringLiteral("{n}"), QStringLiteral("{n}")},
        {"lone CR", QStringLiteral("a\rb"), QStringLiteral("a{n}b"), QStringLiteral("a{n}b")},
        {"lone LF", QStringLiteral("a\nb"), QStringLiteral("a{×}b"), QStringLiteral("a{×}b")},
        {"tab", QStringLiteral("\t"), QStringLiteral("{√}"), QStringLiteral("{√}")},
        {"quote", QStringLiteral("say \"x\""), QStringLiteral("say {“}x{“}"), QStringLiteral("say {“}x{“}")},
        {"brackets and parentheses", QStringLiteral("【1】a[b](c)"), QStringLiteral("【1】a{ぁ}b{ぃ}(c)"),
         QStringLiteral("【1】a{ぁ}b{ぃ}{（}c{）}")},
        {"CR LF before lone CR", QStringLiteral("\r\r\n"), QStringLiteral("{n}{n}"), QStringLiteral("{n}{n}")},
        {"plain text", QStringLiteral("<td>"), QStringLiteral("<td>"), QStringLiteral("<td>")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(EscapeRuleValue(row.in), row.value);
        EXPECT_EQ(EscapeSectionName(row.in), row.section);
    }
}

TEST(RuleEscaping, RoundTrips)
{
    struct Row {
        const char *what;
        QString in;
        QString back;
    };
    const Row rows[] = {
        {"CR LF", QStringLiteral("a\r\nb"), QStringLiteral("a\r\nb")},
        {"lone CR comes back as CR LF", QStringLiteral("a\rb"), QStringLiteral("a\r\nb")},
        {"lone LF", QStringLiteral("a\nb"), QStringLiteral("a\nb")},
        {"tab, quote, brackets", QStringLiteral("\t\"[x]\""), QStringLiteral("\t\"[x]\"")},
        {"parentheses are not escaped in values", QStringLiteral("(1)"), QStringLiteral("(1)")},
        {"typed tokens come back as typed", QStringLiteral("{n}{√}{×}{“}{ぁ}{ぃ}"), QStringLiteral("{n}{√}{×}{“}{ぁ}{ぃ}")},
        {"a typed token beside the character it stands for", QStringLiteral("{n}\r\n{√}\t"), QStringLiteral("{n}\r\n{√}\t")},
        {"a typed brace token and braces that begin none", QStringLiteral("{{}{h}{{n}}{"), QStringLiteral("{{}{h}{{n}}{")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const QString escaped = EscapeRuleValue(row.in);
        EXPECT_FALSE(escaped.contains(u'\r') || escaped.contains(u'\n') || escaped.contains(u'\t'));
        EXPECT_EQ(UnescapeRuleValue(escaped), row.back);
    }
}

TEST(RuleEscaping, StoredTokensStillMeanTheirCharacters)
{
    // What rule files and settings already hold reads as before.
    EXPECT_EQ(UnescapeRuleValue(QStringLiteral("a{n}b{√}c{×}d{“}e{ぁ}f{ぃ}")), QStringLiteral("a\r\nb\tc\nd\"e[f]"));
    EXPECT_EQ(UnescapeRuleValue(QStringLiteral("{h}{x}{")), QStringLiteral("{h}{x}{"));
    EXPECT_EQ(EscapeRuleValue(QStringLiteral("{h}")), QStringLiteral("{h}"));
    EXPECT_EQ(EscapeRuleValue(QStringLiteral("{n}")), QStringLiteral("{{}n}"));
}

TEST(RulePreparation, MarkersThenFilterOnce)
{
    struct Row {
        const char *what;
        const char16_t *page, *start, *end, *filter, *expected;
    } rows[] = {
        {"markers, then the filter", u"a1<s>b1c</e>d1", u"<s>", u"</e>", u"\\d", u"bc"},
        {"markers only", u"a1<s>b1c</e>d1", u"<s>", u"</e>", u"", u"b1c"},
        {"a filter that matches nothing", u"a1<s>b1c</e>d1", u"<s>", u"</e>", u"x", u"b1c"},
        {"no start marker in the page", u"b1c</e>d", u"<s>", u"</e>", u"\\d", u"bc"},
        {"the end marker only after the start", u"</e>a<s>b2</e>", u"<s>", u"</e>", u"", u"b2"},
        {"an end marker before the start only", u"</e>a<s>b2", u"<s>", u"</e>", u"\\d", u"b"},
        {"a replacement", u"<s>1.5|2.5</e>", u"<s>", u"</e>", u"\\.{h}.0", u"1.05|2.05"},
        {"no markers", u"1.5", u"", u"", u"\\.{h}.0", u"1.05"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        RuleRecord rule;
        rule.startMarker = QString::fromUtf16(row.start);
        rule.endMarker = QString::fromUtf16(row.end);
        rule.filter = QString::fromUtf16(row.filter);
        // The page is a temporary: the result must not lean on its text.
        const Result<QString> prepared = PreparePage(QString::fromUtf16(row.page), rule, text::SystemClock());
        ASSERT_TRUE(prepared.ok());
        EXPECT_EQ(prepared.value, QString::fromUtf16(row.expected));
    }
    RuleRecord rule;
    rule.startMarker = QStringLiteral("<s>");
    rule.listSeparator = QStringLiteral("\r\n");
    EXPECT_EQ(PreparePages({QStringLiteral("x<s>a"), QStringLiteral("<s>"), QStringLiteral("y<s>b")}, rule, text::SystemClock()).value,
              QStringLiteral("a\r\nb"))
        << "pages joined by the list separator, an empty one left out";
    EXPECT_NE(PreparationKey(rule), [&] {
        RuleRecord other = rule;
        other.filter = QStringLiteral("x");
        return PreparationKey(other);
    }());
}

// A complete rule file as lines 0..28, in the rule-file forms.
QStringList FullRuleLines()
{
    return {
        QStringLiteral("【12】http://127.0.0.1/list?p=[页码]"),
        QStringLiteral("{n}"),                     // 1 list separator
        QStringLiteral("{√}"),                     // 2 data separator
        QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
        QStringLiteral("<table{ぁ}1{ぃ}>"),         // 7 start marker
        QStringLiteral("</table>"),                // 8
        QStringLiteral("ts"), QStringLiteral("te"),
        QStringLiteral("[当日]"),                  // 11 fixed time, raw
        QStringLiteral("<tr>{h}{n}|&nbsp;"),       // 12 filter
        QStringLiteral("广告"), QStringLiteral("万{h}0000"),
        QStringLiteral("http://127.0.0.1/pre?d={x}"),  // 15 pre address, raw
        QStringLiteral("token=\""), QStringLiteral("{“}"),
        QStringLiteral("1"),                       // 18 GB2312
        QStringLiteral("3abc"), QStringLiteral("x"),   // 19, 20 pages
        QStringLiteral("1"), QStringLiteral("0"),  // 21, 22 methods
        QStringLiteral("a=1&b=【时间1】"), QStringLiteral("http://127.0.0.1/ref"),
        QStringLiteral("{ぁ}1{ぃ}{ぁ}2{ぃ}"), QStringLiteral("%"),
        QStringLiteral("5.0"), QStringLiteral("http://127.0.0.1/refresh"),
    };
}

// The whole-content markers: the text after the first start marker, then up to the first
// end marker in what is left; a marker that is empty or not found cuts nothing.
TEST(RuleMarkers, CutAfterTheStartAndBeforeTheEndFoundAfterIt)
{
    struct Row {
        const char *what;
        QString source, start, end, result;
    };
    const Row rows[] = {
        {"both", "head<table>a|b</table>tail", "<table>", "</table>", "a|b"},
        {"start only", "head<t>a|b", "<t>", "", "a|b"},
        {"end only", "a|b</t>tail</t>", "", "</t>", "a|b"},
        {"start missing", "a|b</t>tail", "<t>", "</t>", "a|b"},
        {"end missing", "x<t>a|b", "<t>", "</t>", "a|b"},
        {"end only before the start", "</t>x<t>a|b", "<t>", "</t>", "a|b"},
        {"the same marker", "x|a|b|c", "|", "|", "a"},
        {"first occurrences", "<t>1</t><t>2</t>", "<t>", "</t>", "1"},
        {"nothing between", "x<t></t>y", "<t>", "</t>", ""},
        {"no markers", "a|b", "", "", "a|b"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        RuleRecord rule;
        rule.startMarker = row.start;
        rule.endMarker = row.end;
        const QString kept = row.source;
        QString source = kept;  // shares its text with kept
        CutMarkers(source, rule);
        EXPECT_EQ(source, row.result);
        EXPECT_EQ(kept, row.source);
    }
}

TEST(RuleLines, FullFileSetsEveryField)
{
    RuleRecord r;
    ASSERT_TRUE(ApplyRuleLines(FullRuleLines(), r).ok());
    EXPECT_EQ(r.listSeparator, QStringLiteral("\r\n"));
    EXPECT_EQ(r.dataSeparator, QStringLiteral("\t"));
    EXPECT_EQ(r.codeIndex, QStringLiteral("1"));
    EXPECT_EQ(r.valueIndex, QStringLiteral("4"));
    EXPECT_EQ(r.startMarker, QStringLiteral("<table[1]>"));
    EXPECT_EQ(r.timeEnd, QStringLiteral("te"));
    EXPECT_EQ(r.fixedTime, QStringLiteral("[当日]"));
    EXPECT_EQ(r.filter, QStringLiteral("<tr>{h}\r\n|&nbsp;"));
    EXPECT_EQ(r.finalReplace, QStringLiteral("万{h}0000"));
    EXPECT_EQ(r.preAddress, QStringLiteral("http://127.0.0.1/pre?d={x}")) << "raw: {x} is not reversed";
    EXPECT_EQ(r.preEnd, QStringLiteral("\""));
    EXPECT_TRUE(r.decodeGb2312);
    EXPECT_EQ(r.firstPage, QStringLiteral("3"));
    EXPECT_EQ(r.lastPage, QStringLiteral("0"));
    EXPECT_EQ(r.preMethod, MethodChoice::Post);
    EXPECT_EQ(r.mainMethod, MethodChoice::Get);
    EXPECT_EQ(r.postBody, QStringLiteral("a=1&b=【时间1】"));
    EXPECT_EQ(r.combination, QStringLiteral("[1][2]"));
    EXPECT_EQ(r.valueFilter, QStringLiteral("%"));
    EXPECT_EQ(r.pageInterval, QStringLiteral("5"));
    EXPECT_EQ(r.refreshAddress, QStringLiteral("http://127.0.0.1/refresh"));
}

// Every line read into its own field and in its own way: line n carries a text that
// names n and holds an escape, a number and a flag of its own.
TEST(RuleLines, EachLineLandsInItsFieldReadItsWay)
{
    struct Row {
        int line;
        QString RuleRecord::*field;
        enum { Raw, Escaped, Number } kind;
    };
    const Row rows[] = {
        {1, &RuleRecord::listSeparator, Row::Escaped},  {2, &RuleRecord::dataSeparator, Row::Escaped},
        {3, &RuleRecord::codeIndex, Row::Raw},          {4, &RuleRecord::timeIndex, Row::Raw},
        {5, &RuleRecord::stringIndex, Row::Raw},        {6, &RuleRecord::valueIndex, Row::Raw},
        {7, &RuleRecord::startMarker, Row::Escaped},    {8, &RuleRecord::endMarker, Row::Escaped},
        {9, &RuleRecord::timeStart, Row::Escaped},      {10, &RuleRecord::timeEnd, Row::Escaped},
        {11, &RuleRecord::fixedTime, Row::Raw},         {12, &RuleRecord::filter, Row::Escaped},
        {13, &RuleRecord::finalFilter, Row::Escaped},   {14, &RuleRecord::finalReplace, Row::Escaped},
        {15, &RuleRecord::preAddress, Row::Raw},        {16, &RuleRecord::preStart, Row::Escaped},
        {17, &RuleRecord::preEnd, Row::Escaped},        {19, &RuleRecord::firstPage, Row::Number},
        {20, &RuleRecord::lastPage, Row::Number},       {23, &RuleRecord::postBody, Row::Escaped},
        {24, &RuleRecord::referer, Row::Escaped},       {25, &RuleRecord::combination, Row::Escaped},
        {26, &RuleRecord::valueFilter, Row::Escaped},   {27, &RuleRecord::pageInterval, Row::Number},
        {28, &RuleRecord::refreshAddress, Row::Escaped},
    };
    const auto lineText = [](int n) { return QString::number(n) + QStringLiteral(".5{√}[x]"); };
    QStringList lines(kRuleFieldLines + 1);
    for (const Row &row : rows)
        lines[row.line] = lineText(row.line);
    // The three flags, each set apart from the other two.
    const struct {
        const char *on;
        QString l18, l21, l22;
    } flags[] = {{"18", "1", "0", "0"}, {"21", "0", "1", "0"}, {"22", "0", "0", "1"}};
    for (const auto &f : flags) {
        SCOPED_TRACE(std::string("flag of line ") + f.on);
        lines[18] = f.l18;
        lines[21] = f.l21;
        lines[22] = f.l22;
        RuleRecord r;
        ASSERT_TRUE(ApplyRuleLines(lines, r).ok());
        EXPECT_EQ(r.decodeGb2312, f.l18 == u"1");
        EXPECT_EQ(r.preMethod, f.l21 == u"1" ? MethodChoice::Post : MethodChoice::Get);
        EXPECT_EQ(r.mainMethod, f.l22 == u"1" ? MethodChoice::Post : MethodChoice::Get);
        for (const Row &row : rows) {
            SCOPED_TRACE(row.line);
            const QString n = QString::number(row.line);
            const QString expected = row.kind == Row::Raw      ? lineText(row.line)
                                     : row.kind == Row::Number ? n + QStringLiteral(".5")
                                                               : n + QStringLiteral(".5\t[x]");
            EXPECT_EQ(r.*row.field, expected);
        }
    }
}

TEST(RuleLines, FlagsAreOneExactly)
{
    struct Row {
        const char *what;
        QString line;
        bool on;
    };
    const Row rows[] = {{"1", QStringLiteral("1"), true},   {"1.0", QStringLiteral("1.0"), true},
                        {"2", QStringLiteral("2"), false},  {"empty", QString(), false},
                        {"text", QStringLiteral("POST"), false}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        QStringList lines = FullRuleLines();
        lines[18] = row.line;
        lines[22] = row.line;
        RuleRecord r;
        ASSERT_TRUE(ApplyRuleLines(lines, r).ok());
        EXPECT_EQ(r.decodeGb2312, row.on);
        EXPECT_EQ(r.mainPost(), row.on);
    }
}

// A rule file of 20 lines ending in CR LF: lines 1..19 from the file, line 20 from the
// trailing empty element, later fields untouched.
TEST(RuleLines, TwentyLineFileStopsAfterLineTwenty)
{
    QStringList full = FullRuleLines();
    const QString text = QStringList(full.mid(0, 20)).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("r.qov"));
    WriteBytes(path, codec::Encode(text));

    const Result<QStringList> lines = ReadRuleFile(path);
    ASSERT_TRUE(lines.ok());
    ASSERT_EQ(lines.value.size(), 21);

    RuleRecord r;
    r.lastPage = QStringLiteral("9");
    r.preMethod = MethodChoice::None;
    r.postBody = QStringLiteral("kept");
    r.refreshAddress = QStringLiteral("kept too");
    EXPECT_TRUE(ApplyRuleLines(lines.value, r).IsBadFormat());
    EXPECT_EQ(r.firstPage, QStringLiteral("3"));
    EXPECT_EQ(r.lastPage, QStringLiteral("0")) << "line 20 is the trailing empty element";
    EXPECT_EQ(r.preMethod, MethodChoice::None);
    EXPECT_EQ(r.postBody, QStringLiteral("kept"));
    EXPECT_EQ(r.refreshAddress, QStringLiteral("kept too"));
    EXPECT_EQ(r.preAddress, QStringLiteral("http://127.0.0.1/pre?d={x}"));
}

TEST(RuleLines, MissingAndEmptyFiles)
{
    QTemporaryDir dir;
    const Result<QStringList> missing = ReadRuleFile(dir.filePath(QStringLiteral("none.qov")));
    EXPECT_EQ(missing.status.code(), ErrorCode::NotFound);

    RuleRecord r;
    r.codeIndex = QStringLiteral("7");
    EXPECT_TRUE(ApplyRuleLines(SplitRuleFile(QString()), r).IsBadFormat());
    EXPECT_EQ(r.codeIndex, QStringLiteral("7"));
    EXPECT_EQ(RuleFilePath(QStringLiteral("/p/"), QStringLiteral("规则")), QStringLiteral("/p/plug/规则.qov"));
}

// The key lines of one section, in file order.
QStringList SectionKeys(const QString &text, const QString &section)
{
    QStringList keys;
    bool inside = false;
    for (const QString &line : text.split(QStringLiteral("\r\n"))) {
        if (line.startsWith(u'[')) {
            inside = line == u'[' + section + u']';
            continue;
        }
        if (inside && line.contains(u'='))
            keys.append(line.left(line.indexOf(u'=')));
    }
    return keys;
}

TEST(RuleSettings, SectionInKeyOrderWithEscapedValues)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Lumenra_setup.ini"));
    RuleRecord r;
    ASSERT_TRUE(ApplyRuleLines(FullRuleLines(), r).ok());
    r.referer = QStringLiteral("http://127.0.0.1/(ref)");
    store::DataItemList items;
    items.items = {{QStringLiteral("利好"), 12, QStringLiteral("0")}, {QStringLiteral("市值"), 7, QStringLiteral("1")}};
    items.selected = 1;
    const QString source = QStringLiteral("【1】http://127.0.0.1/a(b)[c]");

    ASSERT_TRUE(WriteRuleSettings(ini, QStringLiteral("D:\\dzh"), source, r, items).ok());

    const QString text = codec::Decode(ReadBytes(ini));
    const QString section = QStringLiteral("【1】http://127.0.0.1/a{（}b{）}{ぁ}c{ぃ}");
    const QStringList expected = {
        "列表分隔符", "数据分隔符", "数据号", "数据id", "代码序号", "时间序号", "字符串序号", "数值序号", "起点",
        "终点", "过滤字符", "过滤字符2", "过滤字符3", "时间起点", "时间终点", "固定时间", "预先采集", "预起点",
        "预终点", "最终替换", "最终替换3", "不需转码", "起点页码", "终点页码", "Method0", "Method", "Post内容",
        "来路", "组合字符串", "间隔页码", "多页采集时刷新指定网址"};
    EXPECT_EQ(SectionKeys(text, section), expected);
    EXPECT_EQ(IniRead(ini, QStringLiteral("大智慧目录"), QStringLiteral("目录")), QStringLiteral("D:\\dzh"));
    EXPECT_EQ(IniRead(ini, section, QStringLiteral("列表分隔符")), QStringLiteral("{n}"));
    EXPECT_EQ(IniRead(ini, section, QStringLiteral("数据号")), QStringLiteral("市值")) << "the name, not the number";
    EXPECT_EQ(IniRead(ini, section, QStringLiteral("数据id")), QStringLiteral("7"));
    EXPECT_EQ(IniRead(ini, section, QStringLiteral("起点")), QStringLiteral("<table{ぁ}1{ぃ}>"));
    EXPECT_EQ(IniRead(ini, section, QStringLiteral("来路")), QStringLiteral("http://127.0.0.1/(ref)"));
    EXPECT_EQ(IniRead(ini, section, QStringLiteral("最终替换3")), QString());
    EXPECT_TRUE(text.contains(QStringLiteral("\r\n最终替换3=\r\n")));
    EXPECT_EQ(IniRead(ini, section, QStringLiteral("Method0")), QStringLiteral("1"));
    EXPECT_EQ(IniRead(ini, section, QStringLiteral("Method")), QStringLiteral("0"));
    EXPECT_EQ(IniRead(ini, section, QStringLiteral("起点页码")), QStringLiteral("3"));
}

// A raw field from a rule file may hold a lone LF; written as is it would add keys of
// its own to the settings file and could move the DZH directory.
TEST(RuleSettings, LineBreakInRawValueIsRefusedNotInjected)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Lumenra_setup.ini"));
    RuleRecord r;
    r.listSeparator = QStringLiteral("\r\n");
    r.dataSeparator = QStringLiteral("|");
    r.codeIndex = QStringLiteral("1\n[大智慧目录]\n目录=C:\\evil");
    r.preAddress = QStringLiteral("http://127.0.0.1/\n");
    r.preStart = QStringLiteral("预起点值");
    r.refreshAddress = QStringLiteral("http://127.0.0.1/refresh");
    const Status s = WriteRuleSettings(ini, QStringLiteral("D:\\dzh"), QStringLiteral("a.txt"), r, store::DataItemList{});
    EXPECT_FALSE(s.ok());
    // The first refused key is the one reported.
    EXPECT_TRUE(s.message().contains(QStringLiteral("代码序号"))) << s.message().toStdString();
    EXPECT_EQ(IniRead(ini, QStringLiteral("大智慧目录"), QStringLiteral("目录")), QStringLiteral("D:\\dzh"));
    EXPECT_FALSE(codec::Decode(ReadBytes(ini)).contains(QStringLiteral("evil")));
    // The refused keys are left out, every other key is still written.
    EXPECT_EQ(IniRead(ini, QStringLiteral("a.txt"), QStringLiteral("代码序号")), QString());
    EXPECT_EQ(IniRead(ini, QStringLiteral("a.txt"), QStringLiteral("预先采集")), QString());
    EXPECT_EQ(IniRead(ini, QStringLiteral("a.txt"), QStringLiteral("数据分隔符")), QStringLiteral("|"));
    EXPECT_EQ(IniRead(ini, QStringLiteral("a.txt"), QStringLiteral("预起点")), QStringLiteral("预起点值"));
    EXPECT_EQ(IniRead(ini, QStringLiteral("a.txt"), QStringLiteral("多页采集时刷新指定网址")),
              QStringLiteral("http://127.0.0.1/refresh"));

    struct Row {
        const char *what;
        QString section, key, value;
    };
    const Row rows[] = {{"LF in value", "s", "k", "a\nb"}, {"CR in value", "s", "k", "a\rb"},
                        {"NUL in value", "s", "k", QString(QChar(0))}, {"LF in key", "s", "k\nx", "v"},
                        {"CR LF in section", "s\r\n[x", "k", "v"}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_FALSE(IniWrite(ini, row.section, row.key, row.value));
    }
    EXPECT_TRUE(IniWrite(ini, QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("fine")));
}

TEST(RuleSettings, LongCookieReadsWhole)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Lumenra_setup.ini"));
    const QString cookie = QStringLiteral("sid=") + QString(3000, u'x') + u';';
    ASSERT_TRUE(IniWrite(ini, QStringLiteral("http://127.0.0.1/pre"), QStringLiteral("Cookie"), cookie));
    EXPECT_EQ(IniRead(ini, QStringLiteral("http://127.0.0.1/pre"), QStringLiteral("Cookie")).size(), kIniValueBytes);
    EXPECT_EQ(IniReadFull(ini, QStringLiteral("http://127.0.0.1/pre"), QStringLiteral("Cookie")), cookie);
    EXPECT_EQ(IniReadFull(ini, QStringLiteral("none"), QStringLiteral("Cookie")), QString());
}

TEST(RuleSettings, UploadMode)
{
    struct Row {
        const char *what;
        const char *content;  // odl.ini; nullptr: no file
        bool on;
    };
    const Row rows[] = {{"no file", nullptr, false},
                        {"empty value", "[自动化]\r\n上传=\r\n", false},
                        {"zero", "[自动化]\r\n上传=0\r\n", false},
                        {"text", "[自动化]\r\n上传=abc\r\n", false},
                        {"one", "[自动化]\r\n上传=1\r\n", true},
                        {"two with text", "[自动化]\r\n上传=2x\r\n", true}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        QTemporaryDir dir;
        if (row.content)
            WriteBytes(dir.filePath(QStringLiteral("odl.ini")), codec::Encode(QString::fromUtf8(row.content)));
        EXPECT_EQ(UploadModeOn(dir.path()), row.on);
    }
}

}  // namespace
