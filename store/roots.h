#pragma once
// The installation folders a run writes into: a DZH root holds USERDATA, a TDX root
// holds T0002. A root as typed or pasted is cleaned first (Windows' "复制为路径" puts it
// in double quotes), then checked before anything is written under it.
#include <QString>

namespace lumenra::store {

// The text with surrounding blanks and one pair of surrounding quotes ("…" or '…')
// removed, and blanks inside those quotes too.
QString CleanRootText(const QString &text);

struct RootCheck {
    enum class Verdict {
        Installation,     // the root holds the installation's data folder
        NotInstallation,  // it does not (or the root is missing)
        InsideStore,      // the root is the data folder itself or a folder inside it
    };
    Verdict verdict = Verdict::NotInstallation;
    QString root;      // the cleaned root
    QString probably;  // InsideStore: the installation folder the user probably meant
    bool ok() const { return verdict == Verdict::Installation; }
};

// DZH: a root ending in USERDATA or USERDATA\SelfData is InsideStore, naming the folder
// above USERDATA; otherwise Installation when root\USERDATA is a folder.
RootCheck CheckDzhRoot(const QString &root);
// TDX: a root ending in T0002 or T0002\signals is InsideStore; otherwise Installation
// when root\T0002 is a folder.
RootCheck CheckTdxRoot(const QString &root);

// The problem as one sentence, without a question (empty when the check passed):
// "D:\dzh 下没有 USERDATA 文件夹，看起来不是大智慧的安装目录。" or
// "D:\dzh\USERDATA 是大智慧的 USERDATA 文件夹，大智慧根目录应是 D:\dzh。"
QString DzhRootProblem(const RootCheck &check);
QString TdxRootProblem(const RootCheck &check);
// The window's question before a run into a root that failed the check:
// the problem followed by "仍要导入吗？".
QString DzhRootQuestion(const RootCheck &check);
QString TdxRootQuestion(const RootCheck &check);

}  // namespace lumenra::store
