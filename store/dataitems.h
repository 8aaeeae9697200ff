#pragma once
// The custom-data items the window knows: the hidden drop-down list 数据名 (each entry's
// text is a data name, its item data the data number), its parallel hidden list 字符序列,
// and the data-number box 数据号. The TDX tools fill the list from the TDX configuration
// file; the collection engine's save and test import read it.
#include <QString>

#include <vector>

namespace lumenra::store {

struct DataItem {
    QString name;      // 数据名 entry text
    int number = 0;    // its item data: the data number
    QString kindFlag;  // 字符序列 entry at the same position: "0" = string data, else series
};

struct DataItemList {
    std::vector<DataItem> items;                // in list order
    int selected = -1;                          // selected entry of 数据名; -1: none
    QString dataNumber = QStringLiteral("99");  // 数据号

    const DataItem *selectedItem() const
    {
        return selected >= 0 && selected < static_cast<int>(items.size()) ? &items[static_cast<size_t>(selected)]
                                                                          : nullptr;
    }
};

}  // namespace lumenra::store
