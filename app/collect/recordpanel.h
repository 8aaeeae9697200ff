#pragma once
// The record panel: the working source Text1 (a view of the source string) with its length, the data source Text3,
// find in the source (Ctrl+F, F3), and the record list List2 with its count.
#include "app/collect/collectsession.h"

#include <QElapsedTimer>
#include <QString>
#include <QWidget>

#include <memory>

namespace Ui {
class RecordPanel;
}

namespace lumenra::app {

class RecordListModel;

class RecordPanel : public QWidget {
    Q_OBJECT

public:
    RecordPanel(CollectSession &session, QWidget *parent);
    ~RecordPanel() override;

    // How often the record list and its count catch up during a test import.
    static constexpr int kRefreshMs = 100;

    // The source, the data source and the length caption shown.
    void showState();
    // The record count shown and the record list caught up.
    void showDisplay();
    // The record list catches up with the record lines; unless force, at most once per
    // refresh interval.
    void syncRecords(bool force);
    // The record lines were replaced as a whole.
    void resetRecords();
    // The count caption alone.
    void showCount();
    // Text1 emptied, forgetting what the user typed there, and the state shown again.
    void clearSource();
    // The raw text of Text1 with what the user typed into it.
    QString sourceRaw() const;
    RecordListModel *recordModel() const { return model_.get(); }

    void findInSource();      // Command12 "查找" / Ctrl+F in Text1
    void findNextInSource();  // F3 in Text1

signals:
    void viewerRequested();  // double-click in Text1

private:
    void showSource(const QString &raw);

    CollectSession &session_;
    std::unique_ptr<Ui::RecordPanel> ui_;
    std::unique_ptr<RecordListModel> model_;
    QElapsedTimer synced_;  // when the record list last caught up
    QString lastSearch_;
    QString shownSource_;  // the source Text1 was last given
    bool sourceShown_ = false;
};

}  // namespace lumenra::app
