// Saves PNG pictures of the TDX windows: Form4 with sample blocks, Form6 with the
// series formula text and the TDX tools panel of the advanced mode after a read.
// Usage: tdx_screenshots <output folder>
#include "app/tdx/userblockswindow.h"
#include "app/tdx/formulatextwindow.h"
#include "app/tdx/formulatext.h"
#include "app/mainwindow.h"
#include "app/tdx/tdxpanel.h"
#include "base/codec.h"
#include "base/ini.h"
#include "store/tdx/blocks.h"
#include "store/tdx/datacfg.h"
#include "../common/screenshots.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

using lumenra::testing::PrintedMessages;

void Write(const QString &path, const QByteArray &bytes) { lumenra::testing::WriteFileBytes(path, bytes); }

bool Save(QWidget &w, const QString &path)
{
    QTest::qWait(50);
    return lumenra::testing::SavePicture(w, path);
}

}  // namespace

int main(int argc, char **argv)
{
    lumenra::testing::UseOffscreenUnlessSet();
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("WenQuanYi Zen Hei"), 9));
    const QString out = lumenra::testing::OutputFolder(argc, argv);
    using namespace lumenra::app;
    using namespace lumenra::store::tdx;
    PrintedMessages messages;
    bool ok = true;

    // A TDX directory with two user blocks; the program sits in it.
    QTemporaryDir tdx;
    const QString t = tdx.path();
    const QString blocks = t + QStringLiteral("/T0002/blocknew/");
    Write(blocks + QStringLiteral("blocknew.cfg"),
          EncodeBlockConfig({{QStringLiteral("北向重仓"), QStringLiteral("BXZC")}, {QStringLiteral("短线观察"), QStringLiteral("DXGC")}}));
    Write(blocks + QStringLiteral("ZXG.blk"), "1600000\r\n0000001\r\n1601318\r\n");
    Write(blocks + QStringLiteral("BXZC.blk"), "1600519\r\n0000858\r\n1600036\r\n0300750\r\n");
    Write(t + QStringLiteral("/T0002/signals/datacfg.dat"),
          EncodeDataConfigFile({{5, 1, lumenra::codec::Encode(QStringLiteral("北向资金")), "0712"}}));
    Write(t + QStringLiteral("/T0002/signals/signals_user_5/0_300322.dat"),
          QByteArray::fromHex("D2A0330100186346D5A0330100002040D6A0330100C0DA45"));
    const QString prog = QDir::toNativeSeparators(t) + QDir::separator();
    (void)lumenra::IniWrite(prog + QStringLiteral("lhb_setup.ini"), QStringLiteral("设置"), QStringLiteral("板块刷新"), QStringLiteral("1"));

    {
        UserBlocksWindow form(prog, messages);
        form.show();
        form.findChild<QListWidget *>(QStringLiteral("List1"))->setCurrentRow(1);
        ok &= Save(form, out + QStringLiteral("/tdx-form4.png"));
    }
    {
        FormulaTextWindow form;
        form.setFormulaText(FormulaCallText(QStringLiteral("5"), QStringLiteral("北向资金"), false));
        form.show();
        ok &= Save(form, out + QStringLiteral("/tdx-form6.png"));
    }
    {
        (void)lumenra::IniWrite(prog + QStringLiteral("Lumenra_setup.ini"), QStringLiteral("界面"), QStringLiteral("高级"), QStringLiteral("1"));
        (void)lumenra::IniWrite(prog + QStringLiteral("Lumenra_setup.ini"), QStringLiteral("大智慧目录"), QStringLiteral("目录"),
                          QDir::toNativeSeparators(t));
        MainWindow w(prog, &messages);
        w.show();
        QTest::qWait(200);
        TdxPanel *panel = w.tdxPanel();
        panel->readDataItems();
        // The data names are the window's list (shown on the extraction panel).
        auto *names = w.findChild<QComboBox *>(QStringLiteral("数据名"));
        names->setCurrentIndex(0);
        QMetaObject::invokeMethod(names, "activated", Q_ARG(int, 0));
        panel->readSeries();
        panel->findChild<QLineEdit *>(QStringLiteral("Text31"))->setText(QStringLiteral("20160726,8.000"));
        panel->addEntry();
        panel->restoreHex();
        ok &= Save(*panel, out + QStringLiteral("/tdx-panel.png"));
    }
    return ok ? 0 : 1;
}
