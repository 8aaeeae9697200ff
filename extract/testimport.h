#pragma once
// The test import: the record lines of a whole collection source, built list item by
// list item under the rule's sequence numbers, as the window's "测试导入" and
// lumenra-cli collect produce them for the importers.
#include "base/result.h"
#include "collect/rule.h"
#include "collect/state.h"
#include "extract/display.h"
#include "store/dataitems.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace lumenra::extract {

// What the test import needs from its caller: message boxes, the operation log, a view
// of the records as they grow, and a point to let window events through after every
// list item.
class TestImportHost {
public:
    virtual ~TestImportHost() = default;
    virtual void showMessage(const QString &text) = 0;     // "提示", OK button
    virtual void logFailureLine(const QString &line) = 0;  // inserted at the top of 任务完成度
    virtual void sourceCut() {}                            // Text1 now shows the cut source
    virtual void recordsCleared() {}                       // List2 emptied
    // Runs work, the cut and filter of the source (which reads only its own copies), and
    // gives its result; a caller may run it aside and let window events through meanwhile.
    // Nothing: the window went away meanwhile and the import stops.
    virtual std::optional<Result<QString>> prepare(const std::function<Result<QString>()> &work) { return work(); }
    // After every list item; records holds every line so far. False stops the import
    // (the window has gone).
    virtual bool itemDone(const QStringList &records)
    {
        (void)records;
        return true;
    }
};

// The context of the test import's statuses.
inline const QString kTestImportContext = QStringLiteral("测试导入");

// The test import: cuts and filters the source in place, walks every list item and
// builds the record lines into display.records. The state's sourceView gets the cut
// source; the rule's code number may be rewritten as its number.
//
// Ok when every list item was walked. Otherwise, by code:
//   NotFound       the rule has no data source (nothing is done);
//   NotConfigured  a setting the import needs is missing; the detail is the message
//                  shown ("请设置列表分隔符", "请设置数据分隔符", "请设置代码序号");
//   OutOfRange     the filter or the final lists reached a limit of their cleaning
//                  budget (too large a text, too long a time); the detail is the message
//                  shown, and the records are incomplete;
//   Cancelled      the host stopped the import: the window has gone, or another source
//                  was loaded while the source was prepared aside (that one stays).
// Every refusal and limit shows its detail and logs TestImportFailureLine.
[[nodiscard]] Status TestImport(collect::RuleRecord &rule, collect::CollectionState &state,
                                const store::DataItemList &dataItems, const ExtractContext &context,
                                ExtractionDisplay &display, TestImportHost &host);

// The failure line of the test import: the time of day, " 导入失败 " and the source.
QString TestImportFailureLine(const QString &dataSource);

}  // namespace lumenra::extract
