#pragma once
// An entry of the three input lists (文件列表, 文件列表2, 文件列表3) as the window shows
// it, the list files hold it and the run reads it: "name|path".
#include <QString>

namespace lumenra::store {

struct ListEntry {
    QString name;  // the data name: the file name up to its first "."
    QString path;

    // The entry of a file: its base name, "|", the path.
    static ListEntry ForFile(const QString &path);
    // The entry's text split into name and path. "|" may occur in file names outside
    // Windows, so the cut is the first "|" after which the rest is a path whose base
    // name is the text before it; without such a cut, the first "|" (none at all: the
    // whole text is the name, the path is empty).
    static ListEntry Parse(const QString &text);
    // "name|path".
    QString text() const;

    friend bool operator==(const ListEntry &, const ListEntry &) = default;
};

}  // namespace lumenra::store
