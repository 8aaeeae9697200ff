// Saves PNG pictures of the main window: empty, with entries in all three lists, and
// after an import run. Usage: window_screenshots <output folder>
#include "app/inputlists.h"
#include "app/mainwindow.h"
#include "base/codec.h"
#include "base/ini.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>

namespace {

class PrintedMessages : public lumenra::MessageBoxes {
public:
    void show(lumenra::MessageIcon, const QString &title, const QString &text) override
    {
        std::fprintf(stderr, "[%s] %s\n", qPrintable(title), qPrintable(text));
    }
};

void Write(const QString &path, const QString &text)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(lumenra::codec::Encode(text));
}

void WaitLoaded(lumenra::app::Form1 &w)
{
    auto *timer = w.findChild<QTimer *>(QStringLiteral("延迟读取默认"));
    if (!QTest::qWaitFor([&] { return timer && !timer->isActive(); }, 5000))
        std::fprintf(stderr, "the lists did not load\n");
    QTest::qWait(50);
}

bool Save(QWidget &w, const QString &path)
{
    const bool ok = w.grab().save(path);
    std::fprintf(stderr, "%s %s\n", ok ? "saved" : "FAILED", qPrintable(path));
    return ok;
}

}  // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    using namespace lumenra::app;
    PrintedMessages messages;
    bool ok = true;

    QTemporaryDir empty;
    {
        Form1 w(QDir::toNativeSeparators(empty.path()) + QDir::separator(), &messages);
        w.show();
        WaitLoaded(w);
        ok &= Save(w, out + QStringLiteral("/window-empty.png"));
    }

    QTemporaryDir prog, inputs, dzh;
    const QString in = inputs.path() + QLatin1Char('/');
    const QString p = QDir::toNativeSeparators(prog.path()) + QDir::separator();
    Write(in + QStringLiteral("市盈率.txt"),
          QStringLiteral("SH600000\t2019-09-09\t5.5\r\nSZ000001\t2019-09-09\t7\r\nSH600000\t2019-09-10\t5.6"));
    Write(in + QStringLiteral("市净率.txt"), QStringLiteral("代码\t日期\t数值\r\nSH600000\t2019-09-09\t0.8\r\n"));
    Write(in + QStringLiteral("名称.txt"), QStringLiteral("代码\t名称\r\nSH600000\t浦发银行\r\nSZ000001\t平安银行\r\n"));
    Write(in + QStringLiteral("指数.txt"), QStringLiteral("2019-09-09\t1.5\r\n2019-09-10\t1.6"));
    auto list = [&](ListKind kind, const QStringList &names) {
        QString text;
        for (const QString &n : names)
            text += MakeEntry(QDir::toNativeSeparators(in + n)) + QStringLiteral("\r\n");
        Write(p + ListFileName(kind), text + QStringLiteral("\r\n"));
    };
    list(ListKind::Series, {QStringLiteral("市盈率.txt"), QStringLiteral("市净率.txt")});
    list(ListKind::Strings, {QStringLiteral("名称.txt")});
    list(ListKind::Unrelated, {QStringLiteral("指数.txt")});
    lumenra::IniWrite(p + QStringLiteral("Lumenra_setup.ini"), QStringLiteral("大智慧目录"), QStringLiteral("目录"),
                      QDir::toNativeSeparators(dzh.path()));

    Form1 w(p, &messages);
    w.show();
    WaitLoaded(w);
    ok &= Save(w, out + QStringLiteral("/window-lists.png"));
    w.findChild<QPushButton *>(QStringLiteral("一键写入"))->click();
    QTest::qWait(50);
    ok &= Save(w, out + QStringLiteral("/window-after-run.png"));
    return ok ? 0 : 1;
}
