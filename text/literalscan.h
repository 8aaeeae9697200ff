#pragma once
// Patterns of literal texts between "|" (such as "<tr>|</tr>") replaced without the
// regular-expression engine, with the engine's matches.
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace lumenra::text {

// A pattern of one or more literal texts between "|", matched without the
// regular-expression engine: a whole-page filter of such texts took a third of a test
// import, one match object per hit. Only characters whose case-insensitive match is
// ASCII folding or nothing at all are taken (not k and s, which also match the Kelvin
// sign and the long s), so the matches are the engine's: the leftmost position first,
// and there the first text in the order given.
class LiteralAlternatives {
public:
    // Nothing when the pattern is not such a list of texts.
    static std::optional<LiteralAlternatives> Of(const QString &pattern);

    // Every match replaced by the literal replacement, into out, as the engine's
    // replacement does; nothing when the text holds a lone surrogate, which the engine
    // refuses to read. False with over set when the result would pass maxChars.
    std::optional<bool> replaceInto(const QString &text, QStringView replacement, qsizetype maxChars, bool &over,
                                    QString &out) const;

private:
    std::vector<QString> alternatives_;
    bool firstAscii_[128] = {};
    std::vector<char16_t> firstOther_;
    std::optional<char16_t> singleFirst_;
};

}  // namespace lumenra::text
