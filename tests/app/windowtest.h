/*
 * Lets a test prepare files on disk, run a real main window on them and compare what it shows and
 * writes. A test first writes inputs, list files and settings, then calls start(), which creates
 * the window on the program folder and returns once the lists are loaded. After that it clicks
 * controls, found by their object names, and reads results from the list widgets, run.log, the log
 * window or the store files. The free functions at the end turn log lines and menus into plain
 * lists for comparison. The namespaces are opened here, so test files can use the names directly.
 */
#pragma once
// The fixture of the main window's tests under the offscreen platform: a program
// directory, input files and a DZH root in temporary folders, dialogs that answer
// at once, and the helpers that find the window's controls and read its log.
#include "app/inputlists.h"
#include "app/widgets/logmodel.h"
#include "app/logwindow.h"
#include "app/mainwindow.h"
#include "app/widgets/progressbar.h"
#include "app/collect/collectui.h"
#include "app/collect/recordpanel.h"
#include "app/collect/rulepanels.h"
#include "app/collect/rulewizard.h"
#include "app/collect/sourceviewer.h"
#include "app/widgets/sourceview.h"
#include "app/tdx/userblockswindow.h"
#include "app/tdx/formulatextwindow.h"
#include "app/tdx/tdxpanel.h"
#include "collect/run.h"
#include "collect/state.h"
#include "../common/storebytes.h"
#include "apptest.h"
#include "collect/collectcontrols.h"
#include "base/fspath.h"
#include "base/ini.h"
#include "store/storepaths.h"
#include "store/records.h"
#include "store/logtexts.h"
#include "store/roots.h"
#include "store/backup.h"
#include "base/atomicfile.h"

#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDirIterator>
#include <QFontMetrics>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QScrollBar>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <vector>

using namespace lumenra;
using namespace lumenra::app;
using lumenra::testing::DropFiles;
using lumenra::testing::EntryOf;
using lumenra::testing::Gbk;
using lumenra::testing::Native;
using lumenra::testing::FilesBelow;
using lumenra::testing::ReadBytes;
using lumenra::testing::ScriptedDialogs;
using lumenra::testing::ShownMessage;
using lumenra::testing::SeriesBytes;
using lumenra::testing::WriteBytes;
using lumenra::testing::WriteGbk;

namespace windowtests {

using lumenra::testing::ExtractControls;
using lumenra::testing::RecordControls;
using lumenra::testing::RuleControls;
using lumenra::testing::ViewerControls;
using lumenra::testing::WizardControls;

// Two codes in three rows, with the two dates of SH600000 separated by the other code, so the rows
// are not grouped by code. The last line has no line break.
inline const QString kSeriesText = QStringLiteral("SH600000\t2019-09-09\t5.5\r\nSZ000001\t2019-09-09\t7\r\nSH600000\t2019-09-10\t5.6");
// The header has no TAB, so the string importer skips it.
inline const QString kStringText = QStringLiteral("代码 名称\r\nSH600000\t浦发银行\r\n");
// Rows with only a date and a value, without a code column.
inline const QString kUnrelatedText = QStringLiteral("2019-09-09\t1.5\r\n2019-09-10\t1.6");

// The lookahead requires a space after the time but does not consume it: removing the match from
// "9:05:07 abc" leaves " abc" with its leading space.
inline const QRegularExpression kLogTime(QStringLiteral("^\\d{1,2}:\\d\\d:\\d\\d(?= )"));

// Each test gets its own fixture object and so fresh folders. Files the window should load at
// start-up must be written before start().
class WindowTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes gtest skip the test body, so tests can rely on the three folders.
    void SetUp() override
    {
        ASSERT_TRUE(progDir_.isValid());
        ASSERT_TRUE(inputs_.isValid());
        ASSERT_TRUE(dzh_.isValid());
        // An installed DZH has its store folder; the string importer creates none.
        ASSERT_TRUE(QDir(dzh_.path()).mkpath(QStringLiteral("USERDATA/SelfData")));
    }

    // Ends with a separator, so file names can be appended directly.
    QString prog() const { return Native(progDir_.path()) + QDir::separator(); }
    QString progFile(const QString &name) const { return progDir_.path() + QLatin1Char('/') + name; }
    QString dzhRoot() const { return Native(dzh_.path()); }
    // An input file in code page 936; returns its path as a drop delivers it.
    QString input(const QString &name, const QString &content) const
    {
        const QString p = inputs_.path() + QLatin1Char('/') + name;
        WriteGbk(p, content);
        return Native(p);
    }
    QString folder(const QString &name) const
    {
        // mkpath also succeeds for a folder that already exists and creates missing parents, so
        // nested names work.
        QDir(inputs_.path()).mkpath(name);
        return Native(inputs_.path() + QLatin1Char('/') + name);
    }
    void writeListFile(ListKind kind, const QStringList &paths) const
    {
        // An empty path list still writes a file, holding only the blank end line.
        QString text;
        for (const QString &p : paths)
            text += EntryOf(p) + QStringLiteral("\r\n");
        WriteGbk(progFile(ListFileName(kind)), text + QStringLiteral("\r\n"));
    }
    void writeSettings(const QString &section, const QString &key, const QString &value) const
    {
        // ASSERT leaves only this helper; the failure is recorded, but the calling test goes on.
        ASSERT_TRUE(IniWrite(prog() + QStringLiteral("Lumenra_setup.ini"), section, key, value));
    }

    // Starts the window and waits until the start-up timer has loaded the lists.
    std::unique_ptr<MainWindow> start()
    {
        // The window keeps using dialogs_, so it must not outlive the fixture. A window held in a
        // local variable of the test is gone in time.
        auto w = std::make_unique<MainWindow>(prog(), &dialogs_);
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        waitLoaded(*w);
        return w;
    }
    static void waitLoaded(MainWindow &w)
    {
        // ASSERT needs a function returning void; it leaves before the null timer could be used
        // below.
        auto *timer = w.findChild<QTimer *>(QStringLiteral("延迟读取默认"));
        ASSERT_NE(timer, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !timer->isActive(); }, 5000));
    }

    template <class T>
    static T *child(const MainWindow &w, const QString &name)
    {
        // The function returns a value, so it can only use EXPECT: a missing control is reported
        // by name and the caller receives null.
        T *c = w.findChild<T *>(name);
        EXPECT_NE(c, nullptr) << name.toStdString();
        return c;
    }
    static QListWidget *list(const MainWindow &w, const QString &name) { return child<QListWidget>(w, name); }
    static ProgressBar *bar2(const MainWindow &w) { return child<ProgressBar>(w, QStringLiteral("ProgressBar2")); }
    // Copies the texts from top to bottom, so the result stays the same when the list changes
    // later.
    static QStringList items(const QListWidget *l)
    {
        QStringList out;
        for (int i = 0; i < l->count(); ++i)
            out << l->item(i)->text();
        return out;
    }
    static QStringList logLines(const MainWindow &w) { return items(list(w, QStringLiteral("任务完成度"))); }
    // The operation-log lines without their time of day; each must start with one.
    static QStringList logTexts(const MainWindow &w)
    {
        QStringList out;
        // The line is taken by value because remove() changes it. A line without a time is
        // reported and kept whole.
        for (QString line : logLines(w)) {
            EXPECT_TRUE(kLogTime.match(line).hasMatch()) << line.toStdString();
            out << line.remove(kLogTime);
        }
        return out;
    }
    // The tags of run.log; every line must be "date time tag".
    QStringList runLogTags() const
    {
        // The group takes all that follows the stamp: "2019/9/9 9:05:07 abc" gives "abc". Month,
        // day and hour may have one digit, minutes and seconds must have two.
        static const QRegularExpression stamp(QStringLiteral("^\\d{4}/\\d{1,2}/\\d{1,2} \\d{1,2}:\\d\\d:\\d\\d (.*)$"));
        const QString text = codec::Decode(ReadBytes(progFile(QStringLiteral("run.log"))));
        // The last line must be complete too. The empty piece that splitting leaves after the
        // final line break is skipped.
        EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
        QStringList tags;
        for (const QString &line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
            const auto m = stamp.match(line);
            EXPECT_TRUE(m.hasMatch()) << line.toStdString();
            // A line that does not match adds an empty tag, so the positions of the other tags do
            // not shift.
            tags << m.captured(1);
        }
        return tags;
    }
    static void clickStart(MainWindow &w)
    {
        // Sends a mouse press and release to the button, so the click takes the same path as a
        // user's.
        auto *button = child<QPushButton>(w, QStringLiteral("一键写入"));
        QTest::mouseClick(button, Qt::LeftButton);
    }
    static void doubleClickRow(QListWidget *l, int row)
    {
        // A real double-click presses first (which selects the row); QTest's sends
        // only the double-click event itself.
        const QRect r = l->visualItemRect(l->item(row));
        QTest::mouseClick(l->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
        QTest::mouseDClick(l->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    }
    QString storeFile(const QString &relative) const
    {
        // The relative path is appended without a separator between and then converted for file
        // access.
        return ToFsPath(store::SelfDataFolder(dzhRoot()) + relative);
    }

    // Members are destroyed in reverse order: first the dialogs, then the folders, which are
    // deleted from disk with their contents.
    QTemporaryDir progDir_, inputs_, dzh_;
    ScriptedDialogs dialogs_;
};

// The store file of SH600000, the code that has two dates in kSeriesText, for the series of this
// name.
inline QString SeriesStoreFile(const QString &root, const QString &name)
{
    return ToFsPath(store::SelfDataFolder(root) + name + QStringLiteral("\\SH600000.Dat"));
}

inline const QString kKeepRootQuestion = QStringLiteral("以后都使用这个大智慧目录吗？");

struct ShownLine {
    QString text;
    QColor colour;
};

// The lines the log window shows, with the colour of each.
inline std::vector<ShownLine> WindowLines(const LogWindow &window)
{
    std::vector<ShownLine> out;
    // An empty document still has one block, so without this check an empty window would give one
    // empty line.
    const QTextDocument *doc = window.controls().lines->document();
    if (doc->isEmpty())
        return out;
    // The colour is that of the first fragment, so a line in several colours reports only the
    // first.
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        out.push_back({b.text(), b.begin().fragment().charFormat().foreground().color()});
    return out;
}

// Drops the colours, for tests that compare only the wording and order.
inline QStringList Texts(const std::vector<ShownLine> &lines)
{
    QStringList out;
    for (const ShownLine &l : lines)
        out << l.text;
    return out;
}

// Separators appear as a dash, so a comparison also checks where they stand.
inline QStringList ActionTexts(const QMenu *menu)
{
    QStringList out;
    for (const QAction *a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("—") : a->text());
    return out;
}

// Compares the whole text exactly and returns the first match. Without one the test is marked as
// failed and null comes back.
inline QAction *ActionNamed(const QMenu *menu, const QString &text)
{
    for (QAction *a : menu->actions())
        if (a->text() == text)
            return a;
    ADD_FAILURE() << "no menu entry " << text.toStdString();
    return nullptr;
}

// The code and value are well formed and only the date column cannot be read, so a message about
// this row can come only from the date.
inline const QString kBadDateSeries = QStringLiteral("SH600000\t不是日期\t5.5\r\n");

}  // namespace windowtests

using namespace windowtests;
