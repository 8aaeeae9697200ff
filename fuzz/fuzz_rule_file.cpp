// The rule-file reader: any bytes as a rule file (code page 936, CR LF), its lines applied
// to a rule, and the escaping of rule values and section names.
// Input: the bytes of a rule file.
#include "collect/rule.h"
#include "fuzz_support.h"

#include "base/codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace lumenra;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList lines = collect::SplitRuleFile(codec::DecodeFile(bytes));
    collect::RuleRecord rule;
    const bool complete = collect::ApplyRuleLines(lines, rule).ok();
    LUMENRA_FUZZ_REQUIRE(complete == (lines.size() > collect::kRuleFieldLines), "complete exactly with lines 1 to 28");
    for (const QString &number : {rule.firstPage, rule.lastPage, rule.pageInterval}) {
        bool ok = false;
        (void)number.toDouble(&ok);
        LUMENRA_FUZZ_REQUIRE(ok, "a page field is stored as a number: " + number.toStdString());
    }

    for (const QString &line : lines) {
        // An escaped value fits on one line and holds none of the characters escaped.
        const QString escaped = collect::EscapeRuleValue(line);
        for (QChar c : {QChar(u'\r'), QChar(u'\n'), QChar(u'\t'), QChar(u'"'), QChar(u'['), QChar(u']')})
            LUMENRA_FUZZ_REQUIRE(!escaped.contains(c), escaped.toStdString());
        const QString section = collect::EscapeSectionName(line);
        for (QChar c : {QChar(u'\r'), QChar(u'\n'), QChar(u'['), QChar(u']')})
            LUMENRA_FUZZ_REQUIRE(!section.contains(c), section.toStdString());
        // The round trip gives the value back (a lone CR as CR LF) unless it holds the
        // tokens themselves, which the escaping cannot tell from what it wrote.
        static const QString tokens[] = {QStringLiteral("{n}"),  QStringLiteral("{“}"), QStringLiteral("{ぁ}"),
                                         QStringLiteral("{ぃ}"), QStringLiteral("{√}"), QStringLiteral("{×}")};
        bool holdsToken = false;
        for (const QString &t : tokens)
            holdsToken = holdsToken || line.contains(t);
        if (!holdsToken) {
            QString expected;
            for (qsizetype i = 0; i < line.size(); ++i) {
                expected += line[i];
                if (line[i] == u'\r' && (i + 1 >= line.size() || line[i + 1] != u'\n'))
                    expected += u'\n';  // a lone CR comes back as CR LF
            }
            LUMENRA_FUZZ_REQUIRE(collect::UnescapeRuleValue(escaped) == expected, line.toStdString());
        }
    }
    return 0;
}
