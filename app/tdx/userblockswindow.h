#pragma once
// Form4: the user blocks of the TDX installation the program sits in, and the codes of
// the block picked.
#include "base/messages.h"
#include "store/tdx/blocks.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

namespace Ui {
class UserBlocksWindow;
}

namespace lumenra::app {

class UserBlocksWindow : public QWidget {
    Q_OBJECT

public:
    // programDir: the TDX root; messages: where the two hints go.
    UserBlocksWindow(const QString &programDir, MessageBoxes &messages, QWidget *parent = nullptr);
    ~UserBlocksWindow() override;

    // The blocks as listed: 自选股 first, then those of blocknew.cfg.
    const std::vector<store::tdx::BlockRecord> &blocks() const { return blocks_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void onBlockChosen(int row);
    void onCheck1Clicked(bool checked);

private:
    void loadBlocks();
    QString setupFile() const;

    std::unique_ptr<Ui::UserBlocksWindow> ui_;
    QString programDir_;
    MessageBoxes &messages_;
    std::vector<store::tdx::BlockRecord> blocks_;
    int rowBeforePress_ = -1;  // List1's current row when a mouse button went down on it
};

}  // namespace lumenra::app
