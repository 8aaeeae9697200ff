#include "app/mainwindow.h"

#include "app/inputlists.h"
#include "app/messageboxes.h"
#include "app/progressbar.h"
#include "base/cutbetween.h"
#include "base/ini.h"
#include "base/logtime.h"
#include "base/platform.h"
#include "base/textfile.h"
#include "base/wait.h"
#include "store/dzhstore.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontDatabase>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>

#include <cmath>
#include <optional>

#ifndef LUMENRA_VERSION_MAJOR
#define LUMENRA_VERSION_MAJOR 1
#endif
#ifndef LUMENRA_VERSION_MINOR
#define LUMENRA_VERSION_MINOR 0
#endif
#ifndef LUMENRA_REVISION
#define LUMENRA_REVISION 0
#endif
#ifndef LUMENRA_START_PAGE
#define LUMENRA_START_PAGE ""
#endif

namespace lumenra::app {

namespace {

// Client area: every control as placed (they reach 697 x 553) with the same 8-pixel
// margin on the right and at the bottom as on the left and at the top.
constexpr int kClientWidth = 705;
constexpr int kClientHeight = 561;

const QString kSettingsFile = QStringLiteral("Lumenra_setup.ini");

QString WindowFontFamily()
{
    const QStringList families = QFontDatabase::families();
    for (const QString &name : {QStringLiteral("宋体"), QStringLiteral("SimSun")})
        if (families.contains(name, Qt::CaseInsensitive))
            return name;
    return QStringLiteral("WenQuanYi Zen Hei");
}

QUrl StartPageUrl()
{
    const QString setting = QString::fromUtf8(LUMENRA_START_PAGE).trimmed();
    if (setting.isEmpty())
        return QUrl(QStringLiteral("qrc:/lumenra/startpage.html"));
    if (setting.startsWith(QLatin1String(":/")))
        return QUrl(QStringLiteral("qrc") + setting);
    const QUrl url(setting);
    // A one-letter scheme is a Windows drive letter, not a scheme.
    if (url.isValid() && url.scheme().size() > 1)
        return url;
    return QUrl::fromLocalFile(setting);
}

// The local paths of a drop, in the order of the drop, with native separators.
QStringList DroppedPaths(const QMimeData *mime)
{
    QStringList paths;
    if (mime == nullptr)
        return paths;
    for (const QUrl &url : mime->urls())
        if (url.isLocalFile())
            paths.append(QDir::toNativeSeparators(url.toLocalFile()));
    return paths;
}

QListWidget *MakeList(QWidget *parent, const QString &name, const QRect &geometry)
{
    auto *list = new QListWidget(parent);
    list->setObjectName(name);
    list->setGeometry(geometry);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSortingEnabled(false);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return list;
}

QGroupBox *MakeFrame(QWidget *parent, const QString &name, const QRect &geometry, const QString &caption)
{
    auto *frame = new QGroupBox(caption, parent);
    frame->setObjectName(name);
    frame->setGeometry(geometry);
    return frame;
}

QPushButton *MakeHiddenButton(QWidget *parent, const QString &name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(0, 0, 73, 25);
    button->hide();
    return button;
}

template <class W>
W *MakeHidden(QWidget *parent, const QString &name, const QRect &geometry)
{
    auto *w = new W(parent);
    w->setObjectName(name);
    w->setGeometry(geometry);
    w->hide();
    return w;
}

}  // namespace

struct Form1::Impl : store::RunHost {
    Form1 *window;
    QString 程序目录;
    QtMessageBoxes ownMessages;
    MessageBoxes *messageBoxes;

    // Visible controls.
    QLabel *Label2 = nullptr;
    QLineEdit *大智慧目录 = nullptr;
    ProgressBar *ProgressBar1 = nullptr;
    ProgressBar *ProgressBar2 = nullptr;
    QPushButton *一键写入 = nullptr;
    QGroupBox *Frame4 = nullptr;
    QGroupBox *Frame5 = nullptr;
    QGroupBox *Frame6 = nullptr;
    QGroupBox *Frame7 = nullptr;
    QListWidget *文件列表 = nullptr;
    QListWidget *文件列表2 = nullptr;
    QListWidget *文件列表3 = nullptr;
    QListWidget *任务完成度 = nullptr;
    QTextBrowser *WebBrowser2 = nullptr;

    // Hidden controls of the collection and TDX features.
    QLineEdit *Text3 = nullptr;
    QPlainTextEdit *Text1 = nullptr;
    QLineEdit *Label12 = nullptr;
    QLineEdit *测试结果 = nullptr;
    QListWidget *List1 = nullptr;
    QListWidget *List2 = nullptr;
    QListWidget *List3 = nullptr;
    QLineEdit *数据号 = nullptr;
    QLineEdit *代码序号 = nullptr;
    QMenu *菜单 = nullptr;
    QWidget *Picture1 = nullptr;
    QLabel *等待窗口 = nullptr;
    QTextBrowser *WebBrowser1 = nullptr;
    QPushButton *Command22 = nullptr;
    QPushButton *Command23 = nullptr;
    QPushButton *Command2 = nullptr;
    QPushButton *Command11 = nullptr;
    QPushButton *Command19 = nullptr;

    QTimer *延迟读取默认 = nullptr;

    // The collection engine's working source text (emptied before each related-series file).
    QString 当前源码;

    store::RunState runState;
    store::RunLists runLists;  // the entries as they stood when the run started
    bool running = false;
    bool closeRequested = false;

    Impl(Form1 *w, const QString &dir, MessageBoxes *messages)
        : window(w), 程序目录(dir), ownMessages(w), messageBoxes(messages ? messages : &ownMessages)
    {
    }

    QString runLog() const { return 程序目录 + QStringLiteral("run.log"); }
    QString settingsFile() const { return 程序目录 + kSettingsFile; }
    void traceTag(const QString &tag) { AppendLine(runLog(), DateTimeStamp() + QLatin1Char(' ') + tag); }

    QListWidget *listOf(ListKind kind) const
    {
        switch (kind) {
        case ListKind::Series:
            return 文件列表;
        case ListKind::Strings:
            return 文件列表2;
        case ListKind::Unrelated:
            return 文件列表3;
        }
        return nullptr;
    }

    static QStringList entriesOf(const QListWidget *list)
    {
        QStringList entries;
        entries.reserve(list->count());
        for (int i = 0; i < list->count(); ++i)
            entries.append(list->item(i)->text());
        return entries;
    }

    static void fill(QListWidget *list, const QStringList &entries)
    {
        list->clear();
        list->addItems(entries);
    }

    void 统计需要导入文件数量()
    {
        const int total = 文件列表->count() + 文件列表2->count() + 文件列表3->count();
        if (total == 0)
            return;
        ProgressBar2->setText(CountText(total));
        ProgressBar2->setMax(total);
        ProgressBar2->setValue(0);
    }

    void loadLists()
    {
        for (ListKind kind : kAllLists)
            listOf(kind)->clear();
        for (ListKind kind : kAllLists)
            fill(listOf(kind), LoadList(程序目录, kind));
        统计需要导入文件数量();
    }

    void dropOntoList(ListKind kind, const QMimeData *mime)
    {
        QListWidget *list = listOf(kind);
        QStringList entries = entriesOf(list);
        for (const QString &path : DroppedPaths(mime)) {
            switch (AddDroppedFile(kind, entries, path)) {
            case DropResult::Added:
                list->addItem(entries.last());
                break;
            case DropResult::Rejected:
                messageBoxes->show(MessageIcon::None, QStringLiteral("提示"), RejectMessage(path));
                break;
            case DropResult::Duplicate:
            case DropResult::Ignored:
                break;
            }
        }
        SaveList(程序目录, kind, entriesOf(list));
        统计需要导入文件数量();
    }

    void doubleClickOnList(ListKind kind)
    {
        QListWidget *list = listOf(kind);
        QListWidgetItem *current = list->currentItem();
        if (list->count() > 0 && current != nullptr && current->isSelected())
            delete list->takeItem(list->row(current));
        SaveList(程序目录, kind, entriesOf(list));
        统计需要导入文件数量();
    }

    // A drop onto the window's background, the root box, the start button or the log.
    void dropOntoWindow(const QMimeData *mime, bool ontoLog)
    {
        if (ontoLog)
            ProgressBar2->setText(QStringLiteral("正在加载数据。。。"));
        const QStringList paths = DroppedPaths(mime);
        if (!paths.isEmpty())
            Label12->setText(paths.first() + QLatin1Char('\\'));
        文件列表->clear();
        延迟读取默认->start();
    }

    void navigateStartPage()
    {
        WebBrowser2->setSource(StartPageUrl());
    }

    // ---- RunHost ----
    void log(const QString &line) override
    {
        任务完成度->addItem(line);
        任务完成度->scrollToBottom();
    }
    void clearLog() override { 任务完成度->clear(); }
    ProgressBar *bar(store::Bar which) const { return which == store::Bar::File ? ProgressBar1 : ProgressBar2; }
    void setBarValue(store::Bar which, int value) override { bar(which)->setValue(value); }
    void setBarMax(store::Bar which, int max) override { bar(which)->setMax(max); }
    void setBarText(store::Bar which, const QString &text) override { bar(which)->setText(text); }
    int barValue(store::Bar which) const override { return bar(which)->value(); }
    int barMax(store::Bar which) const override { return bar(which)->max(); }
    void letEventsThrough() override { QCoreApplication::processEvents(); }
    void trace(const QString &line) override { AppendLine(runLog(), line); }
    MessageBoxes &messages() override { return *messageBoxes; }
    QString dzhRoot() const override { return 大智慧目录->text(); }
    void seriesEntryStarting(int index, const QString &path) override
    {
        // Select the entry the run is on; the list may have been edited since the run
        // started, so find it by its text when it has moved.
        if (index >= 0 && index < runLists.series.size()) {
            const QString &entry = runLists.series.at(index);
            if (index < 文件列表->count() && 文件列表->item(index)->text() == entry) {
                文件列表->setCurrentRow(index);
            } else {
                const auto found = 文件列表->findItems(entry, Qt::MatchExactly | Qt::MatchCaseSensitive);
                if (!found.isEmpty())
                    文件列表->setCurrentItem(found.first());
            }
        }
        测试结果->setText(QStringLiteral("序号测试结果"));
        当前源码.clear();
        Text3->setText(path);
        List1->clear();
        List2->clear();
    }
    void pause(int milliseconds) override { (void)WaitMs(milliseconds); }
    bool stopRequested() const override { return closeRequested; }
    void closeDataManagerDialog() override { platform::CloseDataManagerDialog(); }

    void build();
    void startUp();
};

void Form1::Impl::build()
{
    Form1 *w = window;

    Label2 = new QLabel(QStringLiteral("大智慧根目录"), w);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(8, 8, 72, 12);

    大智慧目录 = new QLineEdit(w);
    大智慧目录->setObjectName(QStringLiteral("大智慧目录"));
    大智慧目录->setGeometry(88, 8, 377, 18);

    const QFont barFont(WindowFontFamily(), 9);
    auto makeBar = [&](const QString &name, const QRect &geometry, const QString &text) {
        auto *b = new ProgressBar(name, w);
        b->setGeometry(geometry);
        b->setValue(0);
        b->setTextStyle(3);
        b->setTextFont(barFont);
        b->setTextEffect(5);
        b->setTextEffectColor(QColor(255, 255, 255));
        b->setText(text);
        return b;
    };
    ProgressBar1 = makeBar(QStringLiteral("ProgressBar1"), QRect(24, 32, 329, 25), QStringLiteral("当前更新"));
    ProgressBar2 = makeBar(QStringLiteral("ProgressBar2"), QRect(24, 64, 329, 25), QStringLiteral("共计需要更新文件0个"));

    一键写入 = new QPushButton(QStringLiteral("开始导入"), w);
    一键写入->setObjectName(QStringLiteral("一键写入"));
    一键写入->setGeometry(360, 32, 105, 57);

    Frame4 = MakeFrame(w, QStringLiteral("Frame4"), QRect(8, 96, 465, 113),
                       QStringLiteral("导入的字符串文件拖至下框中 双击删除 格式：SH000001+TAB+字符"));
    Frame5 = MakeFrame(w, QStringLiteral("Frame5"), QRect(8, 216, 465, 113),
                       QStringLiteral("导入的有关序列文件拖至下框中 双击删除 格式：SH000001+TAB+日期+TAB+数值"));
    Frame6 = MakeFrame(w, QStringLiteral("Frame6"), QRect(8, 344, 465, 113),
                       QStringLiteral("导入的无关序列文件拖至下框中 双击删除 格式：日期+TAB+数值"));
    Frame7 = MakeFrame(w, QStringLiteral("Frame7"), QRect(8, 464, 465, 89), QStringLiteral("操作记录"));
    文件列表2 = MakeList(Frame4, QStringLiteral("文件列表2"), QRect(8, 16, 449, 86));
    文件列表 = MakeList(Frame5, QStringLiteral("文件列表"), QRect(8, 16, 449, 86));
    文件列表3 = MakeList(Frame6, QStringLiteral("文件列表3"), QRect(8, 16, 449, 86));
    任务完成度 = MakeList(Frame7, QStringLiteral("任务完成度"), QRect(8, 16, 449, 62));
    任务完成度->setSelectionMode(QAbstractItemView::NoSelection);
    任务完成度->setFocusPolicy(Qt::NoFocus);

    WebBrowser2 = new QTextBrowser(w);
    WebBrowser2->setObjectName(QStringLiteral("WebBrowser2"));
    WebBrowser2->setGeometry(472, 8, 225, 545);
    WebBrowser2->setOpenExternalLinks(true);

    // Hidden controls: they exist with their state; no visible control shows them.
    Text3 = MakeHidden<QLineEdit>(w, QStringLiteral("Text3"), QRect(8, 8, 377, 18));
    Text1 = MakeHidden<QPlainTextEdit>(w, QStringLiteral("Text1"), QRect(8, 96, 449, 200));
    Label12 = MakeHidden<QLineEdit>(w, QStringLiteral("Label12"), QRect(8, 32, 200, 18));
    测试结果 = MakeHidden<QLineEdit>(w, QStringLiteral("测试结果"), QRect(8, 56, 300, 18));
    测试结果->setText(QStringLiteral("序号测试结果"));
    List1 = MakeHidden<QListWidget>(w, QStringLiteral("List1"), QRect(8, 96, 200, 100));
    List2 = MakeHidden<QListWidget>(w, QStringLiteral("List2"), QRect(216, 96, 200, 100));
    List3 = MakeHidden<QListWidget>(w, QStringLiteral("List3"), QRect(88, 26, 377, 100));
    数据号 = MakeHidden<QLineEdit>(w, QStringLiteral("数据号"), QRect(8, 80, 60, 18));
    代码序号 = MakeHidden<QLineEdit>(w, QStringLiteral("代码序号"), QRect(8, 300, 60, 18));
    Picture1 = MakeHidden<QWidget>(w, QStringLiteral("Picture1"), QRect(0, 300, 200, 60));
    等待窗口 = MakeHidden<QLabel>(w, QStringLiteral("等待窗口"), QRect(0, 0, 385, 40));
    等待窗口->setText(QStringLiteral("正在处理，请稍候。。。"));
    等待窗口->setAlignment(Qt::AlignCenter);
    等待窗口->setFrameShape(QFrame::Box);
    等待窗口->setAutoFillBackground(true);
    WebBrowser1 = MakeHidden<QTextBrowser>(w, QStringLiteral("WebBrowser1"), QRect(472, 8, 225, 545));
    WebBrowser1->setOpenExternalLinks(true);
    菜单 = new QMenu(w);
    菜单->setObjectName(QStringLiteral("菜单"));

    Command22 = MakeHiddenButton(w, QStringLiteral("Command22"), QStringLiteral("Command22"));
    Command23 = MakeHiddenButton(w, QStringLiteral("Command23"), QStringLiteral("加载"));
    Command2 = MakeHiddenButton(w, QStringLiteral("Command2"), QStringLiteral("读取本地"));
    Command11 = MakeHiddenButton(w, QStringLiteral("Command11"), QStringLiteral("板块"));
    Command19 = MakeHiddenButton(w, QStringLiteral("Command19"), QStringLiteral("公式调用"));

    延迟读取默认 = new QTimer(w);
    延迟读取默认->setObjectName(QStringLiteral("延迟读取默认"));
    延迟读取默认->setInterval(100);
    延迟读取默认->setSingleShot(true);

    // Drop targets: the three lists, the root box, the start button and the log; the
    // window's background takes what lands on no other target.
    w->setAcceptDrops(true);
    for (QWidget *target : std::initializer_list<QWidget *>{文件列表, 文件列表2, 文件列表3, 任务完成度}) {
        auto *view = static_cast<QListWidget *>(target);
        view->setAcceptDrops(true);
        view->viewport()->setAcceptDrops(true);
        view->setDragDropMode(QAbstractItemView::DropOnly);
        view->installEventFilter(w);
        view->viewport()->installEventFilter(w);
    }
    for (QWidget *target : std::initializer_list<QWidget *>{大智慧目录, 一键写入}) {
        target->setAcceptDrops(true);
        target->installEventFilter(w);
    }
}

void Form1::Impl::startUp()
{
    // 1. Both web panes show no dialogs of their own; the visible one starts blank.
    WebBrowser2->clear();
    WebBrowser1->clear();
    // 2.
    菜单->hide();
    // 3.
    window->setWindowTitle(Caption());
    // 4. (the program directory came with the constructor)
    // 5. Settings.
    const double number = store::LeadingNumber(IniRead(settingsFile(), QStringLiteral("设置"), QStringLiteral("数据号")));
    数据号->setText(number == 0 || !std::isfinite(number) ? QStringLiteral("99") : QString::number(number, 'g', 15));
    Text3->setText(IniRead(settingsFile(), QStringLiteral("设置"), QStringLiteral("文件名")));
    const QString root = IniRead(settingsFile(), QStringLiteral("大智慧目录"), QStringLiteral("目录"));
    大智慧目录->setText(root.isEmpty() ? 程序目录 : root);
    // 6. The trace log is recreated at every start.
    WriteTextFile(runLog(), DateTimeStamp() + QStringLiteral(" 加载软件1"));
    traceTag(QStringLiteral("加载软件2"));
    traceTag(QStringLiteral("加载软件3"));
    // 7. Hidden panels: the waiting panel over the related-series list, 32 pixels in
    // from its left edge and centred on its height; Picture1 8 pixels right of 代码序号.
    const QPoint listTopLeft = 文件列表->mapTo(window, QPoint(0, 0));
    等待窗口->move(listTopLeft.x() + 32, listTopLeft.y() + (文件列表->height() - 等待窗口->height()) / 2);
    Picture1->move(代码序号->geometry().right() + 1 + 8, 代码序号->y());
    Picture1->raise();
    等待窗口->raise();

    延迟读取默认->start();
}

Form1::Form1(const QString &programDir, MessageBoxes *messages, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      d_(std::make_unique<Impl>(this, programDir, messages))
{
    setObjectName(QStringLiteral("Form1"));
    setFont(QFont(WindowFontFamily(), 9));
    setFixedSize(kClientWidth, kClientHeight);

    d_->build();
    connect(d_->一键写入, &QPushButton::clicked, this, &Form1::onStartClicked);
    connect(d_->延迟读取默认, &QTimer::timeout, this, &Form1::onStartupTimer);
    connect(d_->Command22, &QPushButton::clicked, this, &Form1::onCommand22);
    connect(d_->Command23, &QPushButton::clicked, this, &Form1::onCommand23);
    connect(d_->Command2, &QPushButton::clicked, this, &Form1::onCommand2);
    d_->startUp();
}

Form1::~Form1() = default;

QString Form1::programDirectory() const { return d_->程序目录; }
QString Form1::runLogPath() const { return d_->runLog(); }
bool Form1::isRunning() const { return d_->running; }
const store::RunState &Form1::runState() const { return d_->runState; }

QString Form1::Caption()
{
    return QStringLiteral("Lumenra-%1.%2.0.%3").arg(LUMENRA_VERSION_MAJOR).arg(LUMENRA_VERSION_MINOR).arg(LUMENRA_REVISION);
}

void Form1::centreOnScreen()
{
    QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

bool Form1::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop &&
        type != QEvent::MouseButtonDblClick)
        return QWidget::eventFilter(watched, event);

    // Which target: a list view's events may arrive at the view or at its viewport.
    QObject *target = watched;
    if (auto *w = qobject_cast<QWidget *>(watched); w && w->parentWidget() &&
        qobject_cast<QListWidget *>(w->parentWidget()) &&
        static_cast<QListWidget *>(w->parentWidget())->viewport() == w)
        target = w->parentWidget();

    std::optional<ListKind> kind;
    for (ListKind k : kAllLists)
        if (target == d_->listOf(k))
            kind = k;
    const bool windowTarget = target == d_->大智慧目录 || target == d_->一键写入 || target == d_->任务完成度;
    if (!kind && !windowTarget)
        return QWidget::eventFilter(watched, event);

    switch (type) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (drag->mimeData() && drag->mimeData()->hasUrls())
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        drop->acceptProposedAction();
        if (kind)
            d_->dropOntoList(*kind, drop->mimeData());
        else
            d_->dropOntoWindow(drop->mimeData(), target == d_->任务完成度);
        return true;
    }
    case QEvent::MouseButtonDblClick:
        if (kind) {
            d_->doubleClickOnList(*kind);
            return true;
        }
        return QWidget::eventFilter(watched, event);
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void Form1::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData() && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void Form1::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData() && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void Form1::dropEvent(QDropEvent *event)
{
    event->acceptProposedAction();
    d_->dropOntoWindow(event->mimeData(), false);
}

void Form1::mousePressEvent(QMouseEvent *event)
{
    d_->List3->hide();
    QWidget::mousePressEvent(event);
}

void Form1::closeEvent(QCloseEvent *event)
{
    if (d_->running) {
        // Let the file under way finish; the run ends after it and closes the window.
        d_->closeRequested = true;
        event->ignore();
        return;
    }
    d_->延迟读取默认->stop();
    event->accept();
}

void Form1::onStartClicked()
{
    if (d_->running)
        return;
    d_->一键写入->setEnabled(false);
    d_->runState.counter = 0;
    // The list holds one selection at a time: stepping through leaves the last selected.
    for (int i = 0; i < d_->文件列表->count(); ++i)
        d_->文件列表->setCurrentRow(i);

    d_->runLists = {Impl::entriesOf(d_->文件列表), Impl::entriesOf(d_->文件列表2), Impl::entriesOf(d_->文件列表3)};
    d_->running = true;
    store::RunImport(d_->runLists, *d_, d_->runState);
    d_->running = false;
    d_->一键写入->setEnabled(true);
    if (d_->closeRequested)
        close();
}

void Form1::onStartupTimer()
{
    d_->traceTag(QStringLiteral("加载默认任务"));
    d_->延迟读取默认->stop();
    d_->loadLists();
    d_->navigateStartPage();
}

void Form1::onCommand22()
{
    if (d_->running)
        return;
    const QStringList strings = Impl::entriesOf(d_->文件列表2);
    const qsizetype total = d_->文件列表->count() + strings.size() + d_->文件列表3->count();
    d_->runLists = {};
    d_->running = true;
    store::RunStringPass(strings, total, *d_, d_->runState);
    d_->running = false;
    if (d_->closeRequested)
        close();
}

void Form1::onCommand23()
{
    d_->文件列表->clear();
    d_->延迟读取默认->start();
}

void Form1::onCommand2()
{
    const QString file = d_->Text3->text();
    Result<QString> text = ReadTextFile(file);
    if (!text.ok())
        return;
    d_->Text1->setPlainText(text.value);
    IniWrite(d_->程序目录 + QStringLiteral("lhb_setup.ini"), QStringLiteral("设置"), QStringLiteral("文件名"), file);
}

}  // namespace lumenra::app
