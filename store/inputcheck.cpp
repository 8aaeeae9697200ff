#include "store/inputcheck.h"

#include "base/crlflines.h"
#include "base/textrules.h"
#include "store/inputtext.h"
#include "store/logtexts.h"

namespace lumenra::store {

using namespace detail;

namespace {

// True when the piece is a line the importer of the kind would store.
bool Importable(InputKind kind, QByteArrayView piece, bool utf8)
{
    const qsizetype tab1 = FindTab(piece);
    if (tab1 < 0)
        return false;
    const QByteArrayView first = piece.first(tab1);
    switch (kind) {
    case InputKind::Series: {
        const qsizetype tab2 = FindTab(piece, tab1 + 1);
        if (tab2 < 0)
            return false;
        const CodeRead code = ReadCode(first, utf8);
        return code.ok() && code.number != 0 && ImportValue(FieldAt(piece, tab2 + 1), utf8).has_value();
    }
    case InputKind::Unrelated:
        return ImportValue(FieldAt(piece, tab1 + 1), utf8).has_value();
    case InputKind::String:
        return ReadCode(first, utf8).ok();
    }
    return false;
}

}  // namespace

Status CheckInputFile(InputKind kind, const QString &path)
{
    auto input = LoadInput(path, kind);
    if (!input.ok()) {
        if (input.status.IsBadFormat())
            return input.status;
        return Status::Error(input.status.code(), input.status.context(), UnreadableFileDetail(input.status.detail()));
    }
    CrLfPieces pieces(input.value.text());
    for (QByteArrayView piece; pieces.next(piece);)
        if (Importable(kind, piece, input.value.utf8()))
            return Status::Ok();
    return Status::BadFormat(QString(), QStringLiteral("内容格式不对"));
}

}  // namespace lumenra::store
