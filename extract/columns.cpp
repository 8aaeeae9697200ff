// The column rules shared by the sequence test and the test import.
#include "extract/columns.h"

#include "base/fspath.h"
#include "base/ini.h"
#include "base/numtext.h"
#include "base/textops.h"
#include "base/textrules.h"

#include <QDir>

#include <algorithm>
#include <cmath>

namespace lumenra::extract {

namespace {

// Seconds since 1970 above this are read as a date (2000-01-01 01:01:01 at +8 hours).
constexpr double kUnixTimeThreshold = 946659661;

// Removes every occurrence of mark, found left to right in the text as it was (as
// QString::replace does), without building a matcher: the code column of every list item
// goes through this five times.
void RemoveAll(QString &text, QLatin1String mark)
{
    qsizetype next = text.indexOf(mark);
    if (next < 0)
        return;
    // data() detaches a shared string, so it is called only once a match is known; a text without
    // the mark is left unshared and uncopied.
    QChar *d = text.data();
    qsizetype write = next;
    for (;;) {
        // The write position stays behind the read position, so each search still sees original
        // text. Letters brought together by a removal are not matched again in this pass: "sshh"
        // without "sh" gives "sh".
        const qsizetype from = next + mark.size();
        next = text.indexOf(mark, from);
        const qsizetype end = next < 0 ? text.size() : next;
        std::copy(d + from, d + end, d + write);
        write += end - from;
        if (next < 0)
            break;
    }
    text.truncate(write);
}

}  // namespace

ColumnChoice ChooseColumn(const QString &numberText, qsizetype highest)
{
    // The range check uses the unrounded number: with highest 3, "3.4" is AboveHighest although it
    // would round to 3, and "2.5" gives column 2. With no columns highest is -1, so 0 is above it
    // and no column can be chosen.
    const double n = LeadingNumber(numberText);
    if (!std::isfinite(n) || n > static_cast<double>(highest))
        return {ColumnChoice::AboveHighest, 0};
    if (n < 0)
        return {ColumnChoice::Negative, 0};
    // Within 0..highest now, so the rounded value fits.
    return {ColumnChoice::Column, static_cast<qsizetype>(BankersRound(n))};
}

text::FinalLists ListsOf(const collect::RuleRecord &rule)
{
    // The values are matched by position, so their order must follow that of FinalLists.
    return {rule.finalFilter, rule.finalReplace, rule.valueFilter};
}

QString Removed(QString text, std::initializer_list<QChar> chars)
{
    text.removeIf([&](QChar c) { return std::find(chars.begin(), chars.end(), c) != chars.end(); });
    return text;
}

QString StripMinusSigns(const QString &text)
{
    qsizetype lead = 0;
    while (lead < text.size() && (text.at(lead) == u' ' || text.at(lead) == u'\t'))
        ++lead;
    // isDigit() also accepts digits of other scripts, hence the limit to ASCII. " -1-2" becomes "
    // -12", while "--5" becomes "5" because its first minus is followed by another minus.
    const bool keep = lead + 1 < text.size() && text.at(lead) == u'-' && text.at(lead + 1).isDigit() &&
                      text.at(lead + 1).unicode() < 128;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'-' || (keep && i == lead))
            out.append(c);
    }
    return out;
}

QString StripMarketMarks(const QString &text)
{
    // Every mark contains an "s", an "S" or a dot, so a text with none of them needs no passes.
    if (!text.contains(u's', Qt::CaseInsensitive) && !text.contains(u'.'))
        return text;
    QString r = text;
    // The order shows in the result: removing the dot turns "S.H" into "SH", which a later pass
    // removes, but "s.h" into "sh", whose pass is already over.
    for (QLatin1String mark :
         {QLatin1String("sh"), QLatin1String("sz"), QLatin1String("."), QLatin1String("SH"), QLatin1String("SZ")})
        RemoveAll(r, mark);
    return r;
}

QString TimeFromColumn(const QString &column, const collect::RuleRecord &rule, const text::Clock &clock)
{
    QString t = Removed(text::CleanColumnText(column), {QChar(u'['), QChar(u']'), QChar(u'"')});
    t = text::FinalReplace(t, 0, ListsOf(rule), clock);
    if (const std::optional<double> v = NumericValue(t)) {
        // Ten characters cut a millisecond count down to seconds: "1700000000000" is read as
        // 1700000000. A smaller number such as "20240105" is returned as it stands.
        if (*v > kUnixTimeThreshold)
            return text::FormatTime(text::UnixSecondsToTime(t.left(10), u"8", clock), 5, clock);
        return t;
    }
    if (text::IsDate(t))
        return text::FormatTime(QStringView(t), 5, clock);
    // Text after a ten-character date such as "2024-01-05" made the first test fail, so the start
    // is tried alone. If that is no date either, the shortened text is returned.
    t = t.left(10);
    if (text::IsDate(t))
        return text::FormatTime(QStringView(t), 5, clock);
    return t;
}

QString StringColumn(const QString &column, const collect::RuleRecord &rule, const text::Clock &clock)
{
    // Escapes are decoded before the final lists run, so the lists match the real characters.
    return text::FinalReplace(text::UniToChi(text::CleanColumnText(column), kUnicodeMarker), 0, ListsOf(rule), clock);
}

void StringResult(const QString &numberText, const std::vector<QString> &columns, const collect::RuleRecord &rule,
                  const text::Clock &clock, QString &result)
{
    const qsizetype highest = static_cast<qsizetype>(columns.size()) - 1;
    if (!numberText.contains(u',')) {
        if (numberText.isEmpty())
            return;
        const ColumnChoice c = ChooseColumn(numberText, highest);
        if (c.kind == ColumnChoice::Column)
            result = StringColumn(columns[static_cast<size_t>(c.column)], rule, clock);
        return;
    }
    const QStringList entries = Split(numberText, QStringLiteral(","));
    const text::FinalLists lists = ListsOf(rule);
    for (const QString &entry : entries) {
        // An entry that names no column is skipped and the others still count; a repeated number
        // appends its column again.
        const ColumnChoice c = ChooseColumn(entry, highest);
        if (c.kind != ColumnChoice::Column)
            continue;
        // The lists run over the whole text built so far, so a match may span two columns, and
        // earlier text is filtered again with each entry.
        result = text::FinalReplace(
            result + text::UniToChi(text::CleanColumnText(columns[static_cast<size_t>(c.column)]), kUnicodeMarker), 0,
            lists, clock);
    }
}

QString DigitsOnly(const QString &text)
{
    QString out;
    // Full-width digits are dropped too, as only "0" to "9" pass.
    for (QChar c : text)
        if (c >= u'0' && c <= u'9')
            out.append(c);
    return out;
}

QString StockNameToCode(const QString &programDir, const QString &name)
{
    if (name.isEmpty())
        return {};
    return IniRead(QDir(ToFsPath(programDir)).filePath(QStringLiteral("stock.dat")), QStringLiteral("名称"), name);
}

}  // namespace lumenra::extract
