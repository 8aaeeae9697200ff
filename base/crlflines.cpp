#include "base/crlflines.h"

#include <algorithm>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace lumenra {

LineEndCounts CountLineEnds(QByteArrayView text, qsizetype from, qsizetype to)
{
    // One pass of 16 bytes at a time where SSE2 is there.
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    LineEndCounts c;
    qsizetype i = from;
    if (i == 0 && i < to) {
        c.cr += p[0] == '\r';
        c.lf += p[0] == '\n';
        c.high = p[0] >= 0x80;
        i = 1;
    }
#ifdef __SSE2__
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'), zero = _mm_setzero_si128();
    __m128i high = zero;
    auto sum = [&](__m128i bytes) {
        const __m128i t = _mm_sad_epu8(bytes, zero);
        return uint64_t(_mm_cvtsi128_si64(t)) + uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(t, t)));
    };
    while (i + 16 <= to) {
        // Byte counters, summed before they can overflow (255 rounds).
        __m128i nCr = zero, nLf = zero, nPair = zero;
        const qsizetype end = std::min(to, i + 16 * 255);
        for (; i + 16 <= end; i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
            const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i - 1));
            const __m128i isLf = _mm_cmpeq_epi8(v, lf);
            nCr = _mm_sub_epi8(nCr, _mm_cmpeq_epi8(v, cr));
            nLf = _mm_sub_epi8(nLf, isLf);
            nPair = _mm_sub_epi8(nPair, _mm_and_si128(isLf, _mm_cmpeq_epi8(before, cr)));
            high = _mm_or_si128(high, v);
        }
        c.cr += sum(nCr);
        c.lf += sum(nLf);
        c.crlf += sum(nPair);
    }
    c.high = c.high || _mm_movemask_epi8(high) != 0;
#endif
    for (; i < to; ++i) {
        c.cr += p[i] == '\r';
        c.lf += p[i] == '\n';
        c.crlf += p[i] == '\n' && p[i - 1] == '\r';
        c.high = c.high || p[i] >= 0x80;
    }
    return c;
}

qsizetype CountCrLf(QByteArrayView text) { return qsizetype(CountLineEnds(text, 0, text.size()).crlf); }

}  // namespace lumenra
