#pragma once
// The CLI's own texts (help, usage errors, failure reasons): English in the source,
// translated in translations/lumenra_zh_CN.ts and shown in the user's language
// (base/uilanguage.h). Log lines and texts of the store stay as they are.
//
//   CliText::tr("unknown option: %1").arg(option)
//
// After adding or changing a text, refresh the .ts and translate the new entries:
//   /usr/lib/qt6/bin/lupdate -no-obsolete -locations none cli -ts translations/lumenra_zh_CN.ts
#include <QCoreApplication>

namespace lumenra::cli {

struct CliText {
    Q_DECLARE_TR_FUNCTIONS(CliText)
};

}  // namespace lumenra::cli
