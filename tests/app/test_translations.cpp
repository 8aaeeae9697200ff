// Qt's own texts (message-box buttons, the text boxes' context menu) follow the
// language that the programs install at start-up.
#include "base/uilanguage.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

#include <gtest/gtest.h>

#include <memory>

namespace {

using lumenra::InstallTranslations;

// Installs the translations of one locale for the length of a test.
class TranslationsTest : public ::testing::Test {
protected:
    // Finds only translators that are children of the application; one with another parent would
    // stay installed for the next test. findChildren returns a list of its own, so deleting while
    // looping over it is fine.
    void TearDown() override
    {
        for (QTranslator *t : qApp->findChildren<QTranslator *>())
            delete t;  // a deleted translator takes itself out of the application
    }

    static QStringList ButtonTexts(QMessageBox &box)
    {
        QStringList texts;
        for (QAbstractButton *b : box.buttons())
            texts << b->text();
        return texts;
    }

    static QStringList ContextMenuTexts()
    {
        QLineEdit edit(QStringLiteral("C:\\dzh2"));
        // The caller owns this menu, yet it is also a child of edit. Declared after edit, it is
        // destroyed first; in the other order edit would delete it and the unique_ptr would delete
        // it again.
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList texts;
        // Separators carry no text worth comparing. An entry such as "&Copy\tCtrl+C" is cut at the
        // tab and gives "&Copy", so the mnemonic's ampersand stays in the expected texts.
        for (QAction *a : menu->actions())
            if (!a->isSeparator())
                texts << a->text().section(u'\t', 0, 0);  // without the shortcut
        return texts;
    }
};

TEST_F(TranslationsTest, ChineseLocaleGivesChineseButtonsAndContextMenu)
{
    struct Case {
        QLocale locale;
        QString qmFile;
        QString ok, yes, cancel, copy, selectAll;
    };
    const Case cases[] = {
        {QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase_zh_CN.qm"), QStringLiteral("确定"),
         QStringLiteral("是(&Y)"), QStringLiteral("取消"), QStringLiteral("复制(&C)"), QStringLiteral("全选")},
        {QLocale(QLocale::Chinese, QLocale::Taiwan), QStringLiteral("qtbase_zh_TW.qm"), QStringLiteral("確定"),
         QStringLiteral("是(&Y)"), QStringLiteral("取消"), QStringLiteral("複製(&C)"), QStringLiteral("全部選擇")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        const lumenra::InstalledTranslations loaded = InstallTranslations(*qApp, c.locale);
        // Only the end of the path is compared, so the test doesn't depend on the folder the file
        // was loaded from.
        EXPECT_TRUE(loaded.qt.endsWith(c.qmFile)) << loaded.qt.toStdString();
        // The expected name is fixed and not part of Case: the Taiwan locale gets Qt's zh_TW texts
        // but the program's zh_CN ones.
        EXPECT_TRUE(loaded.program.endsWith(QStringLiteral("lumenra_zh_CN.qm"))) << loaded.program.toStdString();

        QMessageBox box(QMessageBox::Information, QStringLiteral("提示"), QStringLiteral("请选择目录"),
                        QMessageBox::Ok | QMessageBox::Yes | QMessageBox::Cancel);
        box.show();
        const QStringList buttons = ButtonTexts(box);
        EXPECT_TRUE(buttons.contains(c.ok)) << buttons.join(u'|').toStdString();
        EXPECT_TRUE(buttons.contains(c.yes)) << buttons.join(u'|').toStdString();
        EXPECT_TRUE(buttons.contains(c.cancel)) << buttons.join(u'|').toStdString();
        box.close();

        const QStringList menu = ContextMenuTexts();
        EXPECT_TRUE(menu.contains(c.copy)) << menu.join(u'|').toStdString();
        EXPECT_TRUE(menu.contains(c.selectAll)) << menu.join(u'|').toStdString();
        // Run by hand so that the first locale's translators are gone before the next is
        // installed; otherwise a text missing from zh_TW could be answered by zh_CN. The fixture's
        // own call after the last case then finds nothing to delete.
        TearDown();
    }
}

TEST_F(TranslationsTest, EnglishLocaleKeepsQtsTexts)
{
    const lumenra::InstalledTranslations loaded = InstallTranslations(*qApp, QLocale(QLocale::English, QLocale::UnitedStates));
    // Empty paths mean that nothing was loaded, so the English source texts built into Qt show
    // through below.
    EXPECT_TRUE(loaded.qt.isEmpty());
    EXPECT_TRUE(loaded.program.isEmpty());
    QMessageBox box(QMessageBox::Information, QStringLiteral("提示"), QStringLiteral("x"), QMessageBox::Ok);
    EXPECT_EQ(ButtonTexts(box), QStringList{QStringLiteral("OK")});
    const QStringList menu = ContextMenuTexts();
    EXPECT_TRUE(menu.contains(QStringLiteral("&Copy"))) << menu.join(u'|').toStdString();
}

TEST_F(TranslationsTest, LanguageCanBeChosenOverTheSystems)
{
    // An unset variable gives a null array, which the end of the test uses to leave it unset
    // instead of restoring it.
    const QByteArray saved = qgetenv("LUMENRA_LANG");
    qputenv("LUMENRA_LANG", "zh_CN");
    EXPECT_EQ(lumenra::UiLocale().language(), QLocale::Chinese);
    EXPECT_TRUE(lumenra::IsChineseLocale(lumenra::UiLocale()));
    // UiLocale has to read the variable on each call; a result cached from the zh_CN step would
    // fail here.
    qputenv("LUMENRA_LANG", "en");
    EXPECT_EQ(lumenra::UiLocale().language(), QLocale::English);
    qunsetenv("LUMENRA_LANG");
    EXPECT_EQ(lumenra::UiLocale(), QLocale::system());
    if (!saved.isNull())
        qputenv("LUMENRA_LANG", saved);
}

}  // namespace
