#pragma once
// The record list List2 as a model over the record lines of the test import, so that
// hundreds of thousands of lines cost one insertion per batch instead of one list item
// widget each.
#include <QAbstractListModel>
#include <QStringList>

namespace lumenra::app {

class RecordListModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit RecordListModel(const QStringList *records, QObject *parent = nullptr)
        : QAbstractListModel(parent), records_(records)
    {
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : shown_; }
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override
    {
        if (!index.isValid() || index.row() >= shown_ || index.row() >= records_->size() ||
            (role != Qt::DisplayRole && role != Qt::ToolTipRole))
            return {};
        return records_->at(index.row());
    }

    // Catches up with the record lines: new lines at the end are inserted as one batch;
    // any other change resets the model.
    void sync()
    {
        const int now = static_cast<int>(records_->size());
        if (now == shown_)
            return;
        if (now > shown_) {
            beginInsertRows(QModelIndex(), shown_, now - 1);
            shown_ = now;
            endInsertRows();
            return;
        }
        beginResetModel();
        shown_ = now;
        endResetModel();
    }
    // After the lines were replaced as a whole.
    void reset()
    {
        beginResetModel();
        shown_ = static_cast<int>(records_->size());
        endResetModel();
    }

private:
    const QStringList *records_;
    int shown_ = 0;
};

}  // namespace lumenra::app
