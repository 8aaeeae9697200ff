#include "base/textops.h"

namespace lumenra {

QStringList Split(const QString &text, const QString &separator)
{
    if (text.isEmpty())
        return {};
    if (separator.isEmpty())
        return {text};
    return text.split(separator, Qt::KeepEmptyParts, Qt::CaseSensitive);
}

qsizetype InStr(QStringView text, QStringView what, qsizetype from)
{
    if (what.isEmpty() || text.isEmpty())
        return -1;
    if (from < 0)
        from = 0;
    if (from >= text.size())
        return -1;
    return text.indexOf(what, from, Qt::CaseSensitive);
}

QString Replace(const QString &text, const QString &what, const QString &with)
{
    if (what.isEmpty() || text.isEmpty())
        return text;
    QString out = text;
    out.replace(what, with, Qt::CaseSensitive);
    return out;
}

bool HoldsLineBreak(QStringView text)
{
    for (const QChar c : text)
        if (c == u'\r' || c == u'\n' || c.unicode() == 0)
            return true;
    return false;
}

}  // namespace lumenra
