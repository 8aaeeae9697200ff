#pragma once
// Lines and fields of users' text files, cut on bytes: lines end at CR LF (a lone CR
// or LF stays inside its line), fields at TAB. Neither ever occurs inside a
// double-byte character of code page 936 nor inside a UTF-8 sequence, so no text has
// to be decoded to find them.
#include <QByteArrayView>

#include <cstdint>
#include <cstring>

namespace lumenra {

// Offset of the next CR LF at or after from, or -1.
inline qsizetype FindCrLf(QByteArrayView text, qsizetype from)
{
    const char *base = text.data();
    const char *end = base + text.size();
    const char *p = base + from;
    while (p < end) {
        const auto *lf = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
        if (!lf)
            return -1;
        if (lf > base && lf[-1] == '\r' && lf - 1 >= base + from)
            return lf - 1 - base;
        p = lf + 1;
    }
    return -1;
}

// Number of CR LF pairs, i.e. the number of pieces minus one.
qsizetype CountCrLf(QByteArrayView text);

// In text[from, to): the CR bytes, the LF bytes, the LF bytes right after a CR (text[from
// - 1] counts as the byte before text[from] when from > 0), and whether a byte is 0x80
// or more. A text has only CR LF line ends when the three counts are equal.
struct LineEndCounts {
    uint64_t cr = 0, lf = 0, crlf = 0;
    bool high = false;
};
LineEndCounts CountLineEnds(QByteArrayView text, qsizetype from, qsizetype to);

// The pieces between CR LF pairs, first to last; the text after the last CR LF (empty
// when the text ends in CR LF) is the last piece.
//     CrLfPieces pieces(text);
//     for (QByteArrayView piece; pieces.next(piece);) ...
class CrLfPieces {
public:
    explicit CrLfPieces(QByteArrayView text) : text_(text) {}
    bool next(QByteArrayView &piece)
    {
        if (start_ < 0)
            return false;
        const qsizetype crlf = FindCrLf(text_, start_);
        const qsizetype end = crlf < 0 ? text_.size() : crlf;
        piece = text_.sliced(start_, end - start_);
        start_ = crlf < 0 ? -1 : crlf + 2;
        return true;
    }

private:
    QByteArrayView text_;
    qsizetype start_ = 0;
};

// The same pieces from the last to the first; crlfCount is CountCrLf(text).
class CrLfPiecesBackward {
public:
    CrLfPiecesBackward(QByteArrayView text, qsizetype crlfCount) : text_(text), end_(text.size()), left_(crlfCount) {}
    bool next(QByteArrayView &piece)
    {
        if (left_ < 0)
            return false;
        qsizetype start = 0;
        if (left_ > 0) {
            // The CR LF that ends the previous piece: the last LF before end_ that follows a CR.
            const char *base = text_.data();
            const char *lf = base + end_;
            do
                lf = LastLf(base, lf);
            while (!(lf > base && lf[-1] == '\r'));
            start = lf - base + 1;
        }
        piece = text_.sliced(start, end_ - start);
        end_ = start - 2;
        --left_;
        return true;
    }

private:
    // The last LF in [begin, end); the caller knows there is one.
    static const char *LastLf(const char *begin, const char *end)
    {
#ifdef __GLIBC__
        return static_cast<const char *>(::memrchr(begin, '\n', size_t(end - begin)));
#else
        const char *p = end - 1;
        while (*p != '\n')
            --p;
        (void)begin;
        return p;
#endif
    }

    QByteArrayView text_;
    qsizetype end_;
    qsizetype left_;
};

// Offset of the next TAB at or after from, or -1.
inline qsizetype FindTab(QByteArrayView text, qsizetype from = 0)
{
    if (from >= text.size())
        return -1;
    const auto *t = static_cast<const char *>(std::memchr(text.data() + from, '\t', size_t(text.size() - from)));
    return t ? t - text.data() : -1;
}

// The field between from and the next TAB (or the end).
inline QByteArrayView FieldAt(QByteArrayView piece, qsizetype from)
{
    const qsizetype tab = FindTab(piece, from);
    return piece.sliced(from, (tab < 0 ? piece.size() : tab) - from);
}

}  // namespace lumenra
