// Saves PNG pictures of the main window: empty, with entries in all three lists, and
// after an import run, and a sheet of typical progress bars (progressbar.png); then a
// run with warnings and a failure, which opens the log window: the screen with both
// windows (window-warnings-WxH.png) and the log window alone (log-window-WxH.png).
// Usage: window_screenshots [--tree] [--screen WxH] <output folder>
// --tree: beside each picture a .txt file lists every object of the window with its
// class, name and properties, to compare two builds of the window exactly.
// --screen: the size of the offscreen screen (default 1366x768).
#include "app/inputlists.h"
#include "app/logwindow.h"
#include "app/mainwindow.h"
#include "app/widgets/progressbar.h"
#include "base/codec.h"
#include "base/ini.h"
#include "store/listentry.h"
#include "../common/screenshots.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QMetaProperty>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

// The offscreen screen of the given size ("1366x768"), set before the application starts.
QSize UseOffscreenScreen(const char *size)
{
    int width = 1366, height = 768;
    if (size != nullptr && std::sscanf(size, "%dx%d", &width, &height) != 2)
        std::fprintf(stderr, "--screen takes WIDTHxHEIGHT; using 1366x768\n");
    const QString config = QDir::tempPath() + QStringLiteral("/lumenra-screen-%1x%2.json").arg(width).arg(height);
    QFile f(config);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(QStringLiteral("{\"screens\": [{\"name\": \"screen\", \"x\": 0, \"y\": 0, \"width\": %1, \"height\": %2, "
                               "\"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1.0}]}")
                    .arg(width)
                    .arg(height)
                    .toUtf8());
    f.close();
    qputenv("QT_QPA_PLATFORM", (QStringLiteral("offscreen:configfile=") + config).toLocal8Bit());
    return QSize(width, height);
}

// The screen as the user sees it: a desktop with each window where it stands, in a
// plain frame with its caption.
bool SaveScreen(const QList<QWidget *> &windows, const QString &path)
{
    const QScreen *screen = windows.first()->screen();
    QImage desktop(screen->geometry().size(), QImage::Format_RGB32);
    desktop.fill(QColor(0, 99, 177));
    QPainter p(&desktop);
    for (QWidget *w : windows) {
        const QRect client = w->geometry();
        const int title = 24;
        const QRect frame = client.adjusted(-1, -title, 1, 1);
        p.fillRect(frame, QColor(255, 255, 255));
        p.setPen(QColor(120, 120, 120));
        p.drawRect(frame.adjusted(0, 0, -1, -1));
        p.setPen(Qt::black);
        p.setFont(w->font());
        p.drawText(QRect(frame.left() + 8, frame.top(), frame.width() - 16, title), Qt::AlignVCenter | Qt::AlignLeft,
                   w->windowTitle());
        p.drawPixmap(client.topLeft(), w->grab());
    }
    p.end();
    const bool ok = desktop.save(path);
    std::fprintf(stderr, "%s %s\n", ok ? "saved" : "FAILED", qPrintable(path));
    return ok;
}

void Write(const QString &path, const QString &text) { lumenra::testing::WriteFileGbk(path, text); }

void WaitLoaded(lumenra::app::MainWindow &w)
{
    auto *timer = w.findChild<QTimer *>(QStringLiteral("延迟读取默认"));
    if (!QTest::qWaitFor([&] { return timer && !timer->isActive(); }, 5000))
        std::fprintf(stderr, "the lists did not load\n");
    QTest::qWait(50);
}

bool g_tree = false;

// One line per object (depth-first, in child order) with every readable property.
void DumpTree(const QObject *o, int depth, QTextStream &out)
{
    out << QString(depth * 2, QLatin1Char(' ')) << o->metaObject()->className() << " \"" << o->objectName() << "\"";
    const QMetaObject *mo = o->metaObject();
    for (int i = 0; i < mo->propertyCount(); ++i) {
        const QMetaProperty prop = mo->property(i);
        const QVariant v = prop.read(o);
        QString text;
        if (v.canConvert<QString>())
            text = v.toString();
        else if (v.canConvert<QRect>())
            text = QStringLiteral("%1,%2 %3x%4").arg(v.toRect().x()).arg(v.toRect().y()).arg(v.toRect().width()).arg(v.toRect().height());
        else if (v.canConvert<QSize>())
            text = QStringLiteral("%1x%2").arg(v.toSize().width()).arg(v.toSize().height());
        else
            text = QString::fromLatin1(v.typeName() ? v.typeName() : "?");
        out << ' ' << prop.name() << '=' << text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    }
    if (const auto *w = qobject_cast<const QWidget *>(o))
        out << " visible=" << w->isVisible() << " hidden=" << w->isHidden();
    out << '\n';
    for (const QObject *c : o->children())
        DumpTree(c, depth + 1, out);
}

bool Save(QWidget &w, const QString &path)
{
    if (g_tree) {
        QFile f(QString(path).replace(QStringLiteral(".png"), QStringLiteral(".txt")));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            QTextStream out(&f);
            DumpTree(&w, 0, out);
        }
    }
    return lumenra::testing::SavePicture(w, path);
}

// A sheet of typical progress bars: the window's two, values, text styles and effects,
// a disabled one, themes and a vertical one.
bool SaveProgressBarGallery(const QFont &windowFont, const QString &path)
{
    using lumenra::app::ProgressBar;
    constexpr int kW = 329;  // the main window's bars
    constexpr int kH = 25;
    auto render = [](ProgressBar &bar) {
        QImage img(bar.size(), QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        bar.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
        return img;
    };

    const int gap = 8;
    QImage sheet(kW + 25 + 3 * gap, 10 * (kH + gap) + gap, QImage::Format_ARGB32);
    sheet.fill(QColor(240, 240, 240));
    QPainter p(&sheet);
    int y = gap;
    auto place = [&](ProgressBar &bar) {
        bar.resize(kW, kH);
        p.drawImage(gap, y, render(bar));
        y += kH + gap;
    };
    auto mainWindowBar = [&](ProgressBar &bar) {
        bar.setValue(0);
        bar.setTextStyle(3);
        bar.setTextFont(windowFont);
        bar.setTextEffect(5);
        bar.setTextEffectColor(QColor(255, 255, 255));
    };

    ProgressBar pb1(QStringLiteral("当前更新"));
    mainWindowBar(pb1);
    place(pb1);
    ProgressBar pb2(QStringLiteral("共计需要更新文件0个"));
    mainWindowBar(pb2);
    pb2.setMax(12);
    pb2.setValue(5);
    place(pb2);
    for (int v : {0, 50, 100}) {
        ProgressBar b(QStringLiteral("b"));
        b.setValue(v);
        place(b);
    }
    ProgressBar percent(QStringLiteral("b"));
    percent.setMax(3);
    percent.setValue(1);
    percent.setTextStyle(2);
    percent.setTextEffect(4);
    place(percent);
    ProgressBar disabled(QStringLiteral("停用"));
    mainWindowBar(disabled);
    disabled.setValue(60);
    disabled.setBarEnabled(false);
    place(disabled);
    for (int theme : {2, 7, ProgressBar::CustomTheme}) {
        ProgressBar b(QStringLiteral("b"));
        b.setTheme(theme);
        b.setCustomColor1(QColor(120, 200, 120));
        b.setCustomColor2(QColor(200, 0, 120));
        b.setValue(70);
        b.setTextEffect(2);
        place(b);
    }
    ProgressBar vertical(QStringLiteral("v"));
    vertical.resize(25, sheet.height() - 2 * gap);
    vertical.setOrientations(2);
    vertical.setValue(40);
    vertical.setTextStyle(0);
    p.drawImage(kW + 2 * gap, gap, render(vertical));
    p.end();

    const bool ok = sheet.save(path);
    std::fprintf(stderr, "%s %s\n", ok ? "saved" : "FAILED", qPrintable(path));
    return ok;
}

}  // namespace

int main(int argc, char **argv)
{
    const char *screenSize = nullptr;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--screen") == 0)
            screenSize = argv[i + 1];
    QSize screen(1366, 768);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || screenSize != nullptr)
        screen = UseOffscreenScreen(screenSize);
    QApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    g_tree = args.removeAll(QStringLiteral("--tree")) > 0;
    if (const qsizetype at = args.indexOf(QStringLiteral("--screen")); at >= 0)
        args.remove(at, qMin<qsizetype>(2, args.size() - at));
    const QString screenName = QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());
    const QString out = args.isEmpty() ? QStringLiteral(".") : args.first();
    using namespace lumenra::app;
    lumenra::testing::PrintedMessages messages;  // questions printed and answered 否
    bool ok = true;

    QTemporaryDir empty;
    {
        MainWindow w(QDir::toNativeSeparators(empty.path()) + QDir::separator(), &messages);
        w.show();
        WaitLoaded(w);
        ok &= Save(w, out + QStringLiteral("/window-empty.png"));
        ok &= SaveProgressBarGallery(w.font(), out + QStringLiteral("/progressbar.png"));
    }

    QTemporaryDir prog, inputs, dzh;
    QDir(dzh.path()).mkpath(QStringLiteral("USERDATA/SelfData"));  // an installed DZH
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
            text += lumenra::store::ListEntry::ForFile(QDir::toNativeSeparators(in + n)).text() + QStringLiteral("\r\n");
        Write(p + ListFileName(kind), text + QStringLiteral("\r\n"));
    };
    list(ListKind::Series, {QStringLiteral("市盈率.txt"), QStringLiteral("市净率.txt")});
    list(ListKind::Strings, {QStringLiteral("名称.txt")});
    list(ListKind::Unrelated, {QStringLiteral("指数.txt")});
    if (const lumenra::Status s = lumenra::IniWrite(p + QStringLiteral("Lumenra_setup.ini"), QStringLiteral("大智慧目录"),
                                                    QStringLiteral("目录"), QDir::toNativeSeparators(dzh.path()));
        !s.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(s.message()));
        return 1;
    }

    MainWindow w(p, &messages);
    w.centreOnScreen();
    w.show();
    WaitLoaded(w);
    ok &= Save(w, out + QStringLiteral("/window-lists.png"));
    w.findChild<QPushButton *>(QStringLiteral("一键写入"))->click();
    QTest::qWait(50);
    ok &= Save(w, out + QStringLiteral("/window-after-run.png"));

    // A run with a warning (dates that are no dates) and a failure (a file that has
    // gone): the log window opens by itself over the main window.
    Write(in + QStringLiteral("换手率.txt"), QStringLiteral("SH600000\t2019年9月\t1.2\r\nSZ000001\t2019-09-09\t0.8\r\n"));
    Write(in + QStringLiteral("成交额.txt"), QStringLiteral("SH600000\t2019-09-09\t12\r\n"));
    list(ListKind::Series, {QStringLiteral("市盈率.txt"), QStringLiteral("换手率.txt"), QStringLiteral("成交额.txt")});
    QWidget *window = &w;
    w.findChild<QPushButton *>(QStringLiteral("Command23"))->click();
    WaitLoaded(w);
    QFile::remove(in + QStringLiteral("成交额.txt"));
    w.findChild<QPushButton *>(QStringLiteral("一键写入"))->click();
    QTest::qWait(50);
    LogWindow *log = w.logWindow();
    if (log == nullptr || !log->isVisible()) {
        std::fprintf(stderr, "the log window did not open\n");
        return 1;
    }
    QTest::qWait(50);
    ok &= SaveScreen({window, log}, out + QStringLiteral("/window-warnings-") + screenName + QStringLiteral(".png"));
    ok &= Save(*log, out + QStringLiteral("/log-window-") + screenName + QStringLiteral(".png"));
    return ok ? 0 : 1;
}
