// Saves the pictures of the Chinese release (not a test), with the translations the
// programs install for a Chinese system:
//   zh-messagebox.png   a message box of the window, with Qt's "确定"
//   zh-contextmenu.png  the main window with the context menu of its root box
//   version-details.png the version details of the programs, as Explorer's 详细信息 tab
//                       lists them, from a resource dump (a UTF-8 text: one block per
//                       program, its file name, then "属性<TAB>值" lines)
// Usage: release_screenshots <output folder> <resource dump>
#include "app/inputlists.h"
#include "app/mainwindow.h"
#include "base/uilanguage.h"
#include "../common/screenshots.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>

namespace {

bool SaveImage(const QImage &image, const QString &path)
{
    const bool ok = image.save(path);
    std::fprintf(stderr, "%s %s\n", ok ? "saved" : "FAILED", qPrintable(path));
    return ok;
}

// The message box of a start without files, as the window shows it.
bool SaveMessageBox(const QString &path)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("提示"), QStringLiteral("没有数据可以更新"), QMessageBox::Ok);
    box.show();
    QTest::qWait(300);
    return lumenra::testing::SavePicture(box, path);
}

bool SaveContextMenu(const QString &path)
{
    QTemporaryDir dir;
    lumenra::app::MainWindow window(lumenra::app::ProgramDirectory(dir.path()));
    window.show();
    QTest::qWait(300);
    auto *root = window.findChild<QLineEdit *>(QStringLiteral("大智慧目录"));
    if (!root)
        return false;
    root->setText(QStringLiteral("C:\\dzh2"));
    root->selectAll();
    std::unique_ptr<QMenu> menu(root->createStandardContextMenu());
    const QPoint at = root->mapTo(&window, QPoint(root->width() / 3, root->height() / 2));
    menu->popup(root->mapToGlobal(QPoint(root->width() / 3, root->height() / 2)));
    QTest::qWait(300);
    QImage image = window.grab().toImage();
    QPainter p(&image);
    p.drawImage(at, menu->grab().toImage());
    p.end();
    menu->close();
    return SaveImage(image, path);
}

// "属性<TAB>值" lines under a line holding a program's file name.
bool SaveVersionDetails(const QString &dumpPath, const QString &path)
{
    QFile dump(dumpPath);
    if (!dump.open(QIODevice::ReadOnly))
        return false;
    QWidget sheet;
    sheet.setWindowTitle(QStringLiteral("属性 — 详细信息"));
    auto *layout = new QVBoxLayout(&sheet);
    QTreeWidget *table = nullptr;
    for (const QString &line : QString::fromUtf8(dump.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList cells = line.split(u'\t');
        if (cells.size() == 1) {
            layout->addWidget(new QLabel(QStringLiteral("<b>%1</b> 属性 → 详细信息").arg(cells.first())));
            table = new QTreeWidget;
            table->setColumnCount(2);
            table->setHeaderLabels({QStringLiteral("属性"), QStringLiteral("值")});
            table->setRootIsDecorated(false);
            layout->addWidget(table);
        } else if (table) {
            table->addTopLevelItem(new QTreeWidgetItem(cells.mid(0, 2)));
        }
    }
    for (QTreeWidget *t : sheet.findChildren<QTreeWidget *>()) {
        t->resizeColumnToContents(0);
        t->header()->resizeSection(0, t->header()->sectionSize(0) + 24);
        t->setMinimumHeight(t->topLevelItemCount() * 20 + 30);
    }
    sheet.resize(520, sheet.sizeHint().height());
    sheet.show();
    QTest::qWait(300);
    return lumenra::testing::SavePicture(sheet, path);
}

}  // namespace

int main(int argc, char **argv)
{
    lumenra::testing::UseOffscreenUnlessSet();
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: release_screenshots <output folder> <resource dump>\n");
        return 2;
    }
    (void)lumenra::InstallTranslations(app, QLocale(QLocale::Chinese, QLocale::China));
    const QString out = QString::fromLocal8Bit(argv[1]);
    bool ok = SaveMessageBox(out + QStringLiteral("/zh-messagebox.png"));
    ok = SaveContextMenu(out + QStringLiteral("/zh-contextmenu.png")) && ok;
    ok = SaveVersionDetails(QString::fromLocal8Bit(argv[2]), out + QStringLiteral("/version-details.png")) && ok;
    return ok ? 0 : 1;
}
