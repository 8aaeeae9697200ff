#include "base/crlflines.h"

namespace lumenra {

qsizetype CountCrLf(QByteArrayView text)
{
    qsizetype n = 0;
    for (qsizetype at = FindCrLf(text, 0); at >= 0; at = FindCrLf(text, at + 2))
        ++n;
    return n;
}

}  // namespace lumenra
