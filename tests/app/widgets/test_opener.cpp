// The safe opener: which files and addresses "外部打开" and the help button may hand to the system.
#include "app/widgets/opener.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <vector>

namespace lumenra::app {
namespace {

// Local files are judged by extension and by what really lies at the path, addresses by scheme and
// form. Only whether a target comes back is checked, not its value.
TEST(SafeOpenTargetTest, AcceptsTextFilesAndHttpAddressesOnly)
{
    QTemporaryDir dir;
    // Creates an empty file, so an accepted row cannot owe its result to the content. The file is
    // closed when f goes out of scope.
    const auto make = [&](const QString &name) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return dir.filePath(name);
    };
    struct Row {
        const char *what;
        QString target;
        bool ok;
    };
    std::vector<Row> rows = {
        {"txt", make(QStringLiteral("a.txt")), true},
        {"upper-case HTML", make(QStringLiteral("b.HTML")), true},
        {"csv", make(QStringLiteral("c.csv")), true},
        {"program", make(QStringLiteral("d.exe")), false},
        {"folder named like a text file", dir.filePath(QStringLiteral("e.txt")), false},
        {"missing", dir.filePath(QStringLiteral("none.txt")), false},
        {"http", QStringLiteral("http://h.example/a b"), false},
        {"https", QStringLiteral("https://h.example/x?y=1"), true},
        {"upper-case scheme", QStringLiteral("HTTP://h.example/"), true},
        {"ftp", QStringLiteral("ftp://h.example/f"), false},
        {"file url", QStringLiteral("file:///etc/passwd"), false},
        {"script", QStringLiteral("javascript:alert(1)"), false},
        {"no host", QStringLiteral("http:///x"), false},
    };
    // The table above only names this path; the folder has to exist before the loop, or the row
    // would merely repeat the missing-file case.
    QDir().mkpath(dir.filePath(QStringLiteral("e.txt")));
#ifndef Q_OS_WIN
    // The link ends in .txt but leads to d.exe, so judging the link's own name would accept it. On
    // Windows QFile::link makes a shortcut instead.
    QFile::link(dir.filePath(QStringLiteral("d.exe")), dir.filePath(QStringLiteral("link.txt")));
    rows.push_back({"link to a program", dir.filePath(QStringLiteral("link.txt")), false});
#endif
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(SafeOpenTarget(row.target).has_value(), row.ok);
    }
}

}  // namespace
}  // namespace lumenra::app
