// The calculation in braces: arithmetic expressions of a combination text evaluated and
// written back as numbers.
#include "text/calc.h"

#include "base/numtext.h"
#include "text/clean.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace lumenra::text {

namespace {

constexpr int kMaxDepth = 64;

// Recursive descent over the levels, loosest first:
//   sum     := mod (("+" | "-") mod)*
//   mod     := intdiv ("Mod" intdiv)*
//   intdiv  := product ("\" product)*
//   product := unary (("*" | "/") unary)*
//   unary   := ("-" | "+")* power
//   power   := primary ("^" exponent)*
//   exponent:= ("-" | "+")* primary
//   primary := number | "(" sum ")"
// Every failure (and every non-finite intermediate value) clears ok.
class Parser {
public:
    explicit Parser(QStringView text) : s_(text) {}

    std::optional<double> Run()
    {
        const double v = Sum();
        Skip();
        if (!ok_ || pos_ != s_.size())
            return std::nullopt;
        return v;
    }

private:
    QStringView s_;
    qsizetype pos_ = 0;
    int depth_ = 0;
    bool ok_ = true;

    void Skip()
    {
        while (pos_ < s_.size() && (s_[pos_] == u' ' || s_[pos_] == u'\t'))
            ++pos_;
    }
    bool Peek(char16_t c)
    {
        Skip();
        return pos_ < s_.size() && s_[pos_] == c;
    }
    bool PeekMod()
    {
        Skip();
        if (pos_ + 3 > s_.size())
            return false;
        const QStringView w = s_.mid(pos_, 3);
        if (w.compare(u"mod", Qt::CaseInsensitive) != 0)
            return false;
        // "Mod" is a word: a following letter makes it a name, which is an error anyway.
        return true;
    }
    double Fail()
    {
        ok_ = false;
        return 0;
    }
    double Check(double v) { return std::isfinite(v) ? v : Fail(); }

    struct DepthGuard {
        Parser &p;
        explicit DepthGuard(Parser &parser) : p(parser)
        {
            if (++p.depth_ > kMaxDepth)
                p.ok_ = false;
        }
        ~DepthGuard() { --p.depth_; }
    };

    double Sum()
    {
        double v = ModLevel();
        while (ok_) {
            if (Peek(u'+')) {
                ++pos_;
                v = Check(v + ModLevel());
            } else if (Peek(u'-')) {
                ++pos_;
                v = Check(v - ModLevel());
            } else {
                break;
            }
        }
        return v;
    }

    // A \ or Mod operand as a signed 32-bit whole number, halves to even.
    std::optional<int64_t> Whole(double v)
    {
        const double r = BankersRound(v);
        if (!(r >= double(std::numeric_limits<int32_t>::min()) && r <= double(std::numeric_limits<int32_t>::max())))
            return std::nullopt;
        return int64_t(r);
    }

    double ModLevel()
    {
        double v = IntDiv();
        while (ok_ && PeekMod()) {
            pos_ += 3;
            const double rhs = IntDiv();
            const auto a = Whole(v), b = Whole(rhs);
            if (!ok_ || !a || !b || *b == 0)
                return Fail();
            v = double(*a % *b);  // the sign of the left operand
        }
        return v;
    }

    double IntDiv()
    {
        double v = Product();
        while (ok_ && Peek(u'\\')) {
            ++pos_;
            const double rhs = Product();
            const auto a = Whole(v), b = Whole(rhs);
            if (!ok_ || !a || !b || *b == 0)
                return Fail();
            v = double(*a / *b);  // truncates toward zero
        }
        return v;
    }

    double Product()
    {
        double v = Unary();
        while (ok_) {
            if (Peek(u'*')) {
                ++pos_;
                v = Check(v * Unary());
            } else if (Peek(u'/')) {
                ++pos_;
                const double rhs = Unary();
                if (rhs == 0)
                    return Fail();
                v = Check(v / rhs);
            } else {
                break;
            }
        }
        return v;
    }

    // Leading signs, taken without recursion so that a long run of them cannot
    // exhaust the stack.
    bool Signs()
    {
        bool negative = false;
        for (;;) {
            if (Peek(u'-'))
                negative = !negative;
            else if (!Peek(u'+'))
                return negative;
            ++pos_;
        }
    }

    double Unary()
    {
        const bool negative = Signs();
        const double v = Power();
        return negative ? -v : v;
    }

    double Power()
    {
        double v = Primary();
        while (ok_ && Peek(u'^')) {
            ++pos_;
            const double e = Exponent();
            if (!ok_)
                return 0;
            if (v == 0 && e < 0)
                return Fail();
            v = Check(std::pow(v, e));
        }
        return v;
    }

    double Exponent()
    {
        const bool negative = Signs();
        const double v = Primary();
        return negative ? -v : v;
    }

    double Primary()
    {
        Skip();
        if (pos_ >= s_.size())
            return Fail();
        if (s_[pos_] == u'(') {
            DepthGuard guard(*this);
            if (!ok_)
                return 0;
            ++pos_;
            const double v = Sum();
            if (!ok_ || !Peek(u')'))
                return Fail();
            ++pos_;
            return v;
        }
        return Number();
    }

    double Number()
    {
        std::string buf;
        auto digit = [&](qsizetype i) { return i < s_.size() && s_[i] >= u'0' && s_[i] <= u'9'; };
        qsizetype i = pos_;
        int digits = 0;
        for (; digit(i); ++i, ++digits)
            buf.push_back(char(s_[i].unicode()));
        if (i < s_.size() && s_[i] == u'.') {
            buf.push_back('.');
            for (++i; digit(i); ++i, ++digits)
                buf.push_back(char(s_[i].unicode()));
        }
        if (digits == 0)
            return Fail();
        // An exponent only when digits follow, so "2E" stays an error of its own.
        if (i < s_.size() && (s_[i] == u'E' || s_[i] == u'e')) {
            qsizetype j = i + 1;
            std::string exp = "e";
            if (j < s_.size() && (s_[j] == u'+' || s_[j] == u'-'))
                exp.push_back(char(s_[j++].unicode()));
            if (digit(j)) {
                for (; digit(j); ++j)
                    exp.push_back(char(s_[j].unicode()));
                buf += exp;
                i = j;
            }
        }
        if (buf.front() == '.')
            buf.insert(buf.begin(), '0');
        if (buf.back() == '.')
            buf.push_back('0');
        double v = 0;
        const auto r = std::from_chars(buf.data(), buf.data() + buf.size(), v);
        if (r.ec != std::errc())
            return Fail();
        pos_ = i;
        return Check(v);
    }
};

}  // namespace

double Calculate(QStringView expression)
{
    const auto v = Parser(expression).Run();
    if (!v || !std::isfinite(*v))
        return 0;
    return *v;
}

QString FormatCalculations(const QString &text)
{
    // Each pair is replaced by a value that holds no brace, so the search for the next
    // pair goes on just after the value.
    QString out;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype open = text.indexOf(u'{', pos);
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(u'}', open + 1);
        if (close < 0 || close == open + 1)
            break;
        const double v = Calculate(QStringView(text).mid(open + 1, close - open - 1));
        QString s = ShortestNumberText(v);
        if (s.size() > 2)
            s = FormatFixed(v, 2);
        // A text of many large values stops at the size any built text may have.
        if (out.size() + (open - pos) + s.size() + (text.size() - close) > kMaxBuiltChars)
            return text;
        if (out.isEmpty())
            out.reserve(text.size());
        out += QStringView(text).mid(pos, open - pos);
        out += s;
        pos = close + 1;
    }
    if (pos == 0)
        return text;
    out += QStringView(text).mid(pos);
    return out;
}

}  // namespace lumenra::text
