// The extraction of record lines: separators and sequence numbers from the input, the
// sequence test of the first items, and the test import over the source.
// Input: pieces (see TextPieces): list separator, data separator, code, time, string and
// value sequence numbers, combination, final filter, whole-content filter, data kind
// ("1" series, else string), then the source.
#include "extract/extraction.h"
#include "fuzz_support.h"
#include "fuzz_text.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>

namespace {

class Host : public lumenra::extract::TestImportHost {
public:
    void showMessage(const QString &) override {}
    void logFailureLine(const QString &) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace lumenra;
    const QStringList p = fuzz::TextPieces(data, size, 11);
    collect::RuleRecord rule;
    rule.listSeparator = p[0];
    rule.dataSeparator = p[1];
    rule.codeIndex = p[2];
    rule.timeIndex = p[3];
    rule.stringIndex = p[4];
    rule.valueIndex = p[5];
    rule.combination = p[6];
    rule.finalFilter = p[7];
    rule.filter = p[8];
    collect::CollectionState state;
    state.dataSource = QStringLiteral("fuzz.txt");
    state.dataKind =
        p[9] == u"1" ? QString::fromUtf16(collect::kDataKindSeries) : QString::fromUtf16(collect::kDataKindString);
    state.currentSource = p[10];
    store::DataItemList items;
    items.items = {{QStringLiteral("数据"), 7, QStringLiteral("0")}};
    items.selected = 0;
    extract::ExtractContext context;
    context.programDir = QDir::tempPath() + QStringLiteral("/lumenra-fuzz-extract-none/");
    context.clock = [] { return QDateTime(QDate(2016, 1, 1), QTime(9, 30), Qt::UTC); };
    extract::ExtractionDisplay display;

    QElapsedTimer t;
    t.start();
    extract::CheckListSeparator(rule, state.currentSource, display);
    (void)extract::CheckDataSeparator(rule, state.currentSource, display);
    extract::SequenceTest(1, rule, state, context, display);
    extract::SequenceTest(2, rule, state, context, display);

    Host host;
    const Status result = extract::TestImport(rule, state, items, context, display, host);
    LUMENRA_FUZZ_REQUIRE(!result.IsNotFound(), "the task is set");

    // Every record line has the shape of its kind: a code of six characters (the check
    // asks for a positive leading number and six characters), then for series the time
    // and the value, for strings the data number, the text and a value with three decimals.
    static const QRegularExpression series(QStringLiteral("^[^|\\r\\n]{6}\\|[^|]*,[^|]*\\|$"));
    static const QRegularExpression strings(QStringLiteral("^[01]\\|[^|\\r\\n]{6}\\|7\\|[\\s\\S]*\\|-?\\d+\\.\\d{3}$"));
    for (const QString &line : display.records) {
        const bool ok = state.isSeries() ? series.match(line).hasMatch() : strings.match(line).hasMatch();
        LUMENRA_FUZZ_REQUIRE(ok, line.toStdString());
    }
    LUMENRA_FUZZ_REQUIRE(display.countCaption == QString::number(display.records.size()) + extract::kCountSuffix ||
                             display.records.isEmpty(),
                         display.countCaption.toStdString());
    // Bounded time: the filter and the final step have their budgets.
    LUMENRA_FUZZ_REQUIRE(t.elapsed() < 60000, "extraction took " + std::to_string(t.elapsed()) + " ms");
    return 0;
}
