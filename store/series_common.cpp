#include "store/series_common.h"

#include "base/logtime.h"

namespace lumenra::store::detail {

std::optional<ImportOutcome> SeriesImport::begin(const QString &inputPath)
{
    auto input = LoadInput(inputPath);
    if (!input.ok())
        return fail(input.status, QStringLiteral("无法读取文件：") + input.status.detail());
    input_ = std::move(input.value);
    lineCount_ = CountCrLf(input_.text());
    if (lineCount_ == 0) {
        sink_.log(LogLine(WarningText(word_, name_, NoLineBreakDetail(inputPath))));
        return ImportOutcome{ImportOutcome::Kind::NothingToImport, {}};
    }
    sink_.log(LogLine(QStringLiteral(" 开始导入") + word_ + QStringLiteral("数据名：") + name_ +
                      QStringLiteral("\t条数：") + QString::number(lineCount_)));
    sink_.setBarValue(Bar::File, 0);
    sink_.setBarMax(Bar::File, int(std::min<qsizetype>(lineCount_, INT32_MAX)));
    sink_.setBarText(Bar::File, QStringLiteral("正在整理。。。"));
    clock_.start();
    return std::nullopt;
}

std::optional<int32_t> SeriesImport::time(QByteArrayView dateField, qsizetype lineNumber)
{
    int32_t t = 0;
    if (FastDate(dateField, t))
        return t;
    DateKind kind;
    const bool ascii = codec::IsAscii(dateField);
    auto parsed = ascii ? DateToUnix(dateField, &kind) : DateToUnix(QStringView(DecodeField(dateField, utf8())), &kind);
    if (!parsed.ok()) {
        failure_ = fail(parsed.status,
                        LineDetail(lineNumber, QStringLiteral("日期超出范围：") + DecodeField(dateField, utf8())));
        return std::nullopt;
    }
    if (kind == DateKind::Invalid)
        ++invalidDates_;
    return parsed.value;
}

NewEntry SeriesImport::entry(int32_t time, QByteArrayView valueField) const
{
    double value;
    if (!FastDecimal(valueField, value))
        value = LeadingNumber(valueField);
    // Only times of fewer than ten digits can fail the length rule.
    return {time, ToSingle(value), time >= 1000000000 || PassesLengthRule(time, CharCount(valueField, utf8()))};
}

ImportOutcome SeriesImport::fail(const Status &status, const QString &detail)
{
    sink_.log(LogLine(FailureText(word_, name_, detail)));
    return ImportOutcome{ImportOutcome::Kind::Failed, status};
}

ImportOutcome SeriesImport::finish()
{
    sink_.log(LogLine(QStringLiteral(" 导入成功") + word_ + QStringLiteral("数据名：") + name_ +
                      QStringLiteral("\t耗时：") + SecondsText(clock_.elapsed()) + QStringLiteral("秒")));
    if (invalidDates_ > 0)
        sink_.log(LogLine(WarningText(word_, name_, InvalidDatesDetail(invalidDates_))));
    sink_.setBarText(Bar::File, QStringLiteral("完成100%"));
    sink_.setBarValue(Bar::File, sink_.barMax(Bar::File));
    return {};
}

}  // namespace lumenra::store::detail
