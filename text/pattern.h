#pragma once
// The patterns of the rules' lists: the script dialect they are written in translated
// into the matcher's own syntax (QRegularExpression, PCRE2 without JIT), the compiled
// matchers kept for reuse, and replacement templates taken apart into their pieces.
#include <QRegularExpression>
#include <QString>

#include <vector>

namespace lumenra::text {

// The pattern in the matcher's own syntax, with the script dialect's meaning: "." stops
// at CR and LF, "$" is the end of the text only, "\uXXXX" names a character, "\v" is the
// vertical tab, an escaped letter without a meaning is that letter, "[]" never matches
// and "[^]" matches anything.
QString TranslatePattern(const QString &pattern);

// The compiled matcher of a pattern (letter case ignored), kept per thread for reuse.
QRegularExpression CompiledPattern(const QString &pattern);

// A replacement text split once into literal pieces and references.
struct ReplacementPiece {
    enum Kind { Literal, Group, Before, After } kind;
    QString text;   // Literal
    int group = 0;  // Group (0 is the whole match)
};

// The pieces of a replacement: "$$" a dollar, "$&" the match, "$`" and "$'" the text
// before and after it, "$1".."$99" a group the pattern has (two digits when it has that
// group); anything else literal.
std::vector<ReplacementPiece> ParseReplacement(const QString &replacement, int groups);

}  // namespace lumenra::text
