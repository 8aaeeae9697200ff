/*
 * Builds a real main window for a test and offers short helpers that reach its controls by object
 * name. SetUp() makes the folders; the test then writes its files, calls start(), drives the
 * controls and compares text boxes, bytes on disk and the messages collected in dialogs_. The
 * window is given a pointer to dialogs_, so it has to be destroyed before the fixture; keeping the
 * result of start() in a local of the test body does that.
 */
#pragma once
// The fixture of the TDX window tests: a main window over temporary program and TDX
// folders, with dialogs that answer from a script.
#include "../apptest.h"

#include "app/collect/collectui.h"
#include "app/tdx/userblockswindow.h"
#include "app/tdx/formulatextwindow.h"
#include "app/tdx/formulatext.h"
#include "app/mainwindow.h"
#include "app/tdx/tdxpanel.h"
#include "base/ini.h"
#include "base/programfiles.h"
#include "collect/run.h"
#include "store/backup.h"
#include "store/tdx/blocks.h"
#include "store/tdx/datacfg.h"
#include "store/tdx/signals.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace lumenra::app {


using lumenra::testing::Native;
using lumenra::testing::ReadBytes;
using lumenra::testing::ScriptedDialogs;
using lumenra::testing::WriteBytes;
using lumenra::testing::WriteGbk;
using namespace lumenra::store::tdx;

class TdxWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(prog_.isValid());
        ASSERT_TRUE(tdx_.isValid());
        // 99 is the data number the panel starts with, so tests can write signal files without
        // making this folder.
        ASSERT_TRUE(QDir(tdx_.path()).mkpath(QStringLiteral("T0002/signals/signals_user_99")));
    }

    QString prog() const { return Native(prog_.path()) + QDir::separator(); }
    QString tdxRoot() const { return Native(tdx_.path()); }
    QString tdxFile(const QString &rel) const { return tdx_.path() + QLatin1Char('/') + rel; }

    // The root is typed in last: the startup timer has to run out first, or its delayed step could
    // still come after the test's own value.
    std::unique_ptr<MainWindow> start()
    {
        auto w = std::make_unique<MainWindow>(prog(), &dialogs_);
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        auto *timer = w->findChild<QTimer *>(QStringLiteral("延迟读取默认"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !timer->isActive(); }, 5000));
        w->findChild<QLineEdit *>(QStringLiteral("大智慧目录"))->setText(tdxRoot());
        return w;
    }

    // The search covers the whole object tree, so hidden controls are found too. EXPECT is used
    // because ASSERT cannot stand in a function that returns a value.
    template <class T>
    static T *child(const QObject &w, const QString &name)
    {
        T *c = w.findChild<T *>(name);
        EXPECT_NE(c, nullptr) << name.toStdString();
        return c;
    }
    static void click(const QObject &w, const QString &button) { child<QPushButton>(w, button)->click(); }
    static QString plain(const QObject &w, const QString &name) { return child<QPlainTextEdit>(w, name)->toPlainText(); }
    static void setPlain(const QObject &w, const QString &name, const QString &text)
    {
        child<QPlainTextEdit>(w, name)->setPlainText(text);
    }
    static QStringList items(const QListWidget *l)
    {
        QStringList out;
        for (int i = 0; i < l->count(); ++i)
            out << l->item(i)->text();
        return out;
    }
    QStringList shownTexts() const { return dialogs_.shownTexts(); }

    QTemporaryDir prog_, tdx_;
    ScriptedDialogs dialogs_;
};

}  // namespace lumenra::app
