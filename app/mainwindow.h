#pragma once
// The main window Form1: the DZH root directory box, the two progress bars, the start
// button, the three input lists, the operation log and the web pane, plus the hidden
// controls of the collection and TDX features.
#include "base/messages.h"
#include "store/importrun.h"

#include <QString>
#include <QWidget>

#include <memory>

namespace lumenra::app {

class Form1 : public QWidget {
    Q_OBJECT

public:
    // programDir: the folder holding the program's own files, ending in one separator.
    // messages: where message boxes go; null means real message boxes on this window.
    explicit Form1(const QString &programDir, MessageBoxes *messages = nullptr, QWidget *parent = nullptr);
    ~Form1() override;

    QString programDirectory() const;
    QString runLogPath() const;
    // True while the import run behind the start button is under way.
    bool isRunning() const;
    const store::RunState &runState() const;

    // Centres the window on the screen it will appear on.
    void centreOnScreen();

    // The window caption from the build: Lumenra-major.minor.0.revision.
    static QString Caption();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private slots:
    void onStartClicked();
    void onStartupTimer();
    void onCommand22();
    void onCommand23();
    void onCommand2();

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace lumenra::app
