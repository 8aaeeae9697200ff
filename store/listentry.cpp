#include "store/listentry.h"

#include "base/fspath.h"

namespace lumenra::store {

ListEntry ListEntry::ForFile(const QString &path) { return {BaseName(path), path}; }

ListEntry ListEntry::Parse(const QString &text)
{
    const qsizetype first = text.indexOf(QLatin1Char('|'));
    if (first < 0)
        return {text, QString()};
    for (qsizetype bar = first; bar >= 0; bar = text.indexOf(QLatin1Char('|'), bar + 1)) {
        ListEntry e{text.left(bar), text.mid(bar + 1)};
        if (BaseName(e.path) == e.name)
            return e;
    }
    return {text.left(first), text.mid(first + 1)};
}

QString ListEntry::text() const { return name + QLatin1Char('|') + path; }

}  // namespace lumenra::store
