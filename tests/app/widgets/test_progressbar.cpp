// Tests of the progress bar control: properties and their clamping, change
// notification, the shown text, and the drawing checked on rendered images.
#include "app/widgets/progressbar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

using lumenra::app::ProgressBar;

namespace {

// Both sizes are odd, so the halves are unequal: kH / 2 is 12, which puts rows 0 to 11 in the
// upper half and rows 12 to 24 in the lower one.
constexpr int kW = 329;  // the main window's bars
constexpr int kH = 25;

// Theme 1 is the default theme. As the drawing tests use them, 0 and 2 are the ends of the upper
// background gradient, 4 and 6 of the lower one, 8 and 10 of the upper fill, 12 and 14 of the
// lower fill, and 16 is the border.
QColor c1(int index) { return ProgressBar::ThemeColor(1, index); }

// The expected grey of a disabled bar: the plain mean of the components in integer division. Red
// (255, 0, 0) gives 85 and (0, 255, 255) gives 170.
QColor grey(const QColor &c)
{
    const int g = (c.red() + c.green() + c.blue()) / 3;
    return QColor(g, g, g);
}

// Each component of px lies between those of a and b, with a little slack for
// gradient dithering and rounding.
bool between(const QColor &px, const QColor &a, const QColor &b, int slack = 2)
{
    // Taking the smaller and larger end first lets the two colours come in either order. For red
    // components 248 and 233 the accepted range is 231 to 250.
    auto in = [slack](int v, int x, int y) { return v >= std::min(x, y) - slack && v <= std::max(x, y) + slack; };
    // A pixel partly cut by the rounded clip is refused even if its colour fits.
    return px.alpha() == 255 && in(px.red(), a.red(), b.red()) && in(px.green(), a.green(), b.green()) &&
           in(px.blue(), a.blue(), b.blue());
}

// Sum of the component differences. The tests only compare two such sums, to tell which end of a
// gradient a pixel is nearer to.
int distance(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

std::string describe(const QColor &c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha()).toStdString();
}

// The bar alone on a transparent image: what lies outside its rounded clip stays
// transparent.
QImage render(ProgressBar &bar)
{
    // The format needs an alpha channel, as the corner tests read how much of a pixel was cut
    // away.
    QImage img(bar.size(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it must be cleared before drawing.
    img.fill(Qt::transparent);
    // Passing DrawChildren alone leaves out DrawWindowBackground; otherwise the widget's
    // background would be painted first and the cut corners would not stay transparent.
    bar.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    return img;
}

QColor at(const QImage &img, int x, int y) { return img.pixelColor(x, y); }

using Mask = std::set<std::pair<int, int>>;

// Matches the exact colour, alpha included. Smoothed text would lose its edge pixels here, so
// callers draw with crispFont.
Mask pixelsOf(const QImage &img, const QColor &colour)
{
    Mask m;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) == colour)
                m.insert({x, y});
    return m;
}

// Does not clip at the image's edges: a pixel moved outside stays in the set, so a comparison with
// a rendered image holds only if the moved text still fits in the bar.
Mask shifted(const Mask &m, int dx, int dy)
{
    Mask out;
    for (auto [x, y] : m)
        out.insert({x + dx, y + dy});
    return out;
}

bool hasDarkPixel(const QImage &img, const QRect &area)
{
    // Allows an area that reaches beyond the image; pixelColor must not be asked for a point
    // outside it.
    const QRect r = area.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            // The limit lies far below the colours of theme 1, whose darkest listed one, (203,
            // 166, 57), sums to 426. So only dark text is found, and smoothed text counts too
            // because no exact black is needed.
            if (c.alpha() == 255 && c.red() + c.green() + c.blue() < 200)
                return true;
        }
    return false;
}

// An aliased font, so that text pixels are exactly the pen colour and the text
// can be located pixel by pixel.
QFont crispFont()
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSize(9);
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

// The main window's font: 宋体 9 pt, or an installed CJK font in its place.
QFont mainWindowFont()
{
    const QStringList families = QFontDatabase::families();
    QString family = QStringLiteral("WenQuanYi Zen Hei");
    // The first name found wins. If neither is installed the preset family is used without a
    // lookup, and Qt substitutes another font if that is missing as well.
    for (const QString &f : {QStringLiteral("宋体"), QStringLiteral("SimSun")})
        if (families.contains(f)) {
            family = f;
            break;
        }
    QFont font(family);
    font.setPointSize(9);
    return font;
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    // Tests set this back to 0 just before the change whose repaint they want to see.
    int count = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++count;
        // Returning false passes the event on, so the watched widget still paints itself.
        return false;
    }
};

// Polls a condition while letting events through; a plain sleep would hold back the very repaints
// being waited for. The condition is tested once more at the end, so one that comes true during
// the last wait still counts.
bool waitFor(const std::function<bool()> &done, int ms = 2000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QTest::qWait(10);
    return done();
}

// GoogleTest builds a new fixture for each test, so every test starts from a bar with default
// properties at the main window's bar size.
class ProgressBarTest : public ::testing::Test {
protected:
    ProgressBarTest() : bar(QStringLiteral("ProgressBar1")) { bar.resize(kW, kH); }
    ProgressBar bar;
};

// ---------------------------------------------------------------- properties

TEST_F(ProgressBarTest, NameGivesObjectNameAndTextAndDefaultsHold)
{
    // The properties are read by name through Qt's property system. An unknown name gives an
    // invalid variant, which reads as 0, so the non-zero defaults also show that the names exist.
    EXPECT_EQ(bar.objectName(), QStringLiteral("ProgressBar1"));
    EXPECT_EQ(bar.property("Text").toString(), QStringLiteral("ProgressBar1"));
    EXPECT_EQ(bar.property("Max").toInt(), 100);
    EXPECT_EQ(bar.property("Min").toInt(), 0);
    EXPECT_EQ(bar.property("Value").toInt(), 50);
    EXPECT_EQ(bar.property("TextStyle").toInt(), 1);
    EXPECT_EQ(bar.property("TextAlignment").toInt(), 5);
    EXPECT_EQ(bar.property("TextEffect").toInt(), 1);
    EXPECT_EQ(bar.property("TextEffectColor").value<QColor>(), QColor(200, 200, 200));
    EXPECT_EQ(bar.property("TextForeColor").value<QColor>(), QColor(0, 0, 0));
    EXPECT_EQ(bar.property("Theme").toInt(), 1);
    EXPECT_EQ(bar.property("Orientations").toInt(), 1);
    EXPECT_EQ(bar.property("RoundedValue").toInt(), 5);
    EXPECT_TRUE(bar.property("Enabled").toBool());
    EXPECT_EQ(bar.property("PBSCustomeColor1").value<QColor>(), QColor(0, 0, 0));
    EXPECT_EQ(bar.property("PBSCustomeColor2").value<QColor>(), QColor(0, 0, 0));
    EXPECT_EQ(bar.property("TextFont").value<QFont>(), bar.font());
}

// The host's font is set after the bar was created, so the bar has to follow a later change and
// not just copy the font at the start. Once setTextFont has been called, a further change of the
// host must leave family and size alone.
TEST(ProgressBarFont, TextFontFollowsHostUntilSetExplicitly)
{
    QWidget host;
    ProgressBar bar(QStringLiteral("ProgressBar2"), &host);
    QFont big(QStringLiteral("DejaVu Serif"));
    big.setPointSize(15);
    host.setFont(big);
    EXPECT_EQ(bar.textFont().family(), big.family());
    EXPECT_EQ(bar.textFont().pointSize(), 15);

    QFont own(QStringLiteral("DejaVu Sans Mono"));
    own.setPointSize(7);
    bar.setTextFont(own);
    QFont other(QStringLiteral("DejaVu Sans"));
    other.setPointSize(20);
    host.setFont(other);
    EXPECT_EQ(bar.textFont().family(), own.family());
    EXPECT_EQ(bar.textFont().pointSize(), 7);
}

// The three numbers are the state after all the writes, not after each of them.
struct ClampCase {
    const char *what;
    std::vector<std::pair<const char *, int>> writes;  // in order
    int min, max, value;
};

// Setting one limit may move the other values. Min 20 then Max 20 stores Max 21, and the default
// Value 50 is pulled down to 21. Min 100 is stored as 99, since Max is 100, and lifts Value from
// 50 to 99.
TEST_F(ProgressBarTest, ClampingThroughTheProperties)
{
    const std::vector<ClampCase> cases = {
        {"Max 0 becomes 1", {{"Max", 0}}, 0, 1, 1},
        {"negative Max becomes 1", {{"Max", -7}}, 0, 1, 1},
        {"Max below Value pulls Value down", {{"Value", 5}, {"Max", 3}}, 0, 3, 3},
        {"Value above Max reads Max", {{"Value", 500}}, 0, 100, 100},
        {"Value below Min reads Min", {{"Min", 10}, {"Value", 3}}, 10, 100, 10},
        {"Max not above Min becomes Min + 1", {{"Min", 20}, {"Max", 20}}, 20, 21, 21},
        {"Min not below Max becomes Max - 1", {{"Min", 100}}, 99, 100, 99},
        {"negative Min becomes 0", {{"Value", 0}, {"Min", -4}}, 0, 100, 0},
    };
    for (const ClampCase &c : cases) {
        SCOPED_TRACE(c.what);
        // A new bar for each case, because the expected numbers count on the defaults 0, 100 and
        // 50 for whatever is not written.
        ProgressBar b(QStringLiteral("b"));
        for (auto [name, v] : c.writes)
            ASSERT_TRUE(b.setProperty(name, v));
        EXPECT_EQ(b.property("Min").toInt(), c.min);
        EXPECT_EQ(b.property("Max").toInt(), c.max);
        EXPECT_EQ(b.property("Value").toInt(), c.value);
    }
}

TEST_F(ProgressBarTest, EverySetterNotifiesByNameAndRepaints)
{
    // Every value differs from the default, so each write is a real change. The writes add up on
    // one bar: Value 7 comes after Max 200 and Min 3 and lies between them, so it is stored
    // unclamped and reads back as written.
    const std::vector<std::pair<const char *, QVariant>> writes = {
        {"Max", 200},
        {"Min", 3},
        {"Value", 7},
        {"Text", QStringLiteral("共计需要更新文件0个")},
        {"TextStyle", 3},
        {"TextAlignment", 9},
        {"TextEffect", 5},
        {"TextEffectColor", QColor(Qt::white)},
        {"TextForeColor", QColor(Qt::blue)},
        {"TextFont", QVariant::fromValue(crispFont())},
        {"Theme", 2},
        {"Orientations", 2},
        {"RoundedValue", 9},
        {"Enabled", false},
        {"PBSCustomeColor1", QColor(Qt::red)},
        {"PBSCustomeColor2", QColor(Qt::green)},
    };
    PaintCounter paints;
    bar.installEventFilter(&paints);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    QSignalSpy spy(&bar, &ProgressBar::propertyChanged);
    for (const auto &[name, v] : writes) {
        SCOPED_TRACE(name);
        // The paint owed to showing the bar or to the previous write must have arrived before the
        // counter is reset, or it would be taken for the repaint of this write.
        ASSERT_TRUE(waitFor([&] { return paints.count > 0; }));
        paints.count = 0;
        spy.clear();
        ASSERT_TRUE(bar.setProperty(name, v));
        // Exactly one signal: a setter that also announced other properties, or announced its own
        // twice, fails here.
        ASSERT_EQ(spy.count(), 1);
        EXPECT_EQ(spy.at(0).at(0).toString(), QString::fromLatin1(name));
        EXPECT_TRUE(waitFor([&] { return paints.count > 0; })) << "no repaint after the write";
        EXPECT_EQ(bar.property(name), v);
    }
}

// Checks a text change in two ways: that a repaint comes without being asked for, and that the
// picture really shows the new text.
TEST_F(ProgressBarTest, NewTextWithTextStyle3IsDrawnAtOnce)
{
    bar.setTextStyle(3);
    bar.setTextFont(crispFont());
    bar.setText(QStringLiteral("i"));
    PaintCounter paints;
    bar.installEventFilter(&paints);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    const QImage before = bar.grab().toImage();

    // Reset after the first grab, because grabbing paints the widget and would be counted.
    paints.count = 0;
    QSignalSpy spy(&bar, &ProgressBar::propertyChanged);
    bar.setText(QStringLiteral("MMMMMMMMMMMMMMMMMMMM"));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("Text"));
    // Must come before the second grab, which paints by itself and would hide a missing repaint.
    EXPECT_TRUE(waitFor([&] { return paints.count > 0; }));
    const QImage after = bar.grab().toImage();
    // The long text reaches far left of the centre, where the single letter did not.
    const QRect leftOfCentre(kW / 2 - 60, 0, 40, kH);
    // The area covers columns 104 to 143, with the centre at 164: a lone "i" stays clear of it,
    // twenty wide letters do not.
    EXPECT_FALSE(hasDarkPixel(before, leftOfCentre));
    EXPECT_TRUE(hasDarkPixel(after, leftOfCentre));
}

// Styles 1, 2 and 3 show the value, the percentage and the text; other numbers, negative ones
// included, show nothing. Min stays 0, so the percentage is Value / Max: 3 of 8 gives 37.5%, and 1
// of 3 is cut to fifteen digits, two before the point and thirteen after.
TEST_F(ProgressBarTest, ShownTextPerTextStyle)
{
    struct Row {
        const char *what;
        int style, value, max;
        QString text, shown;
    };
    const std::vector<Row> rows = {
        {"style 1: the value", 1, 42, 100, "t", "42"},
        {"style 1: zero", 1, 0, 100, "t", "0"},
        {"style 2: a whole percentage", 2, 50, 100, "t", "50%"},
        {"style 2: fifteen significant digits", 2, 1, 3, "t", "33.3333333333333%"},
        {"style 2: a decimal percentage", 2, 3, 8, "t", "37.5%"},
        {"style 2: full", 2, 7, 7, "t", "100%"},
        {"style 3: the text", 3, 10, 100, "当前更新", "当前更新"},
        {"style 0: nothing", 0, 10, 100, "t", ""},
        {"unknown style 4: nothing", 4, 10, 100, "t", ""},
        {"negative style: nothing", -1, 10, 100, "t", ""},
    };
    for (const Row &c : rows) {
        SCOPED_TRACE(c.what);
        ProgressBar b(QStringLiteral("b"));
        // Lowering Max first pulls the default Value 50 down with it; the next write then puts in
        // the row's own value.
        b.setMax(c.max);
        b.setValue(c.value);
        b.setText(c.text);
        b.setTextStyle(c.style);
        EXPECT_EQ(b.shownText(), c.shown);
    }
}

TEST_F(ProgressBarTest, FillExtentIsRoundedShareOfTheLength)
{
    struct Case {
        int orientation, w, h, value, max, extent;
    };
    const std::vector<Case> cases = {
        {1, kW, kH, 0, 100, 0},
        {1, kW, kH, 100, 100, kW},
        {1, kW, kH, 1, 3, 110},     // 109.67
        {1, kW, kH, 2, 3, 219},     // 219.33
        {1, 200, kH, 1, 1000, 0},   // 0.2
        {1, 200, kH, 3, 1000, 1},   // 0.6
        {1, kW, kH, 5, 3, kW},      // Value clamped to Max
        {2, 25, 200, 1, 3, 67},     // 66.67, along the height
        {2, 25, 200, 50, 100, 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << "/" << c.max << " over " << c.w << "x" << c.h);
        ProgressBar b(QStringLiteral("b"));
        b.resize(c.w, c.h);
        b.setOrientations(c.orientation);
        // Written before Max, so that in the row 5 of 3 the later Max pulls Value down to 3 and
        // the bar is full.
        b.setValue(c.value);
        b.setMax(c.max);
        EXPECT_EQ(b.fillExtent(), c.extent);
    }
}

TEST(ProgressBarThemes, ThemeOneHasTheProgramsColours)
{
    const std::vector<std::pair<int, QColor>> expected = {
        {0, {248, 246, 242}}, {2, {233, 227, 211}},  {4, {226, 215, 182}},
        {6, {239, 233, 215}}, {8, {251, 244, 223}},  {10, {239, 213, 133}},
        {12, {203, 166, 57}}, {14, {237, 224, 187}}, {16, {204, 168, 62}},
    };
    for (auto [i, c] : expected)
        EXPECT_EQ(ProgressBar::ThemeColor(1, i), c) << "colour " << i;
    // An odd index and one beyond 16 give an invalid colour instead of a neighbouring one.
    EXPECT_FALSE(ProgressBar::ThemeColor(1, 1).isValid());
    EXPECT_FALSE(ProgressBar::ThemeColor(1, 17).isValid());
    // Unknown theme numbers draw as theme 1.
    EXPECT_EQ(ProgressBar::ThemeColor(0, 12), c1(12));
    EXPECT_EQ(ProgressBar::ThemeColor(42, 16), c1(16));
}

TEST(ProgressBarThemes, OtherThemesAreDistinctFullColourSets)
{
    std::vector<std::vector<QRgb>> sets;
    for (int theme = 1; theme <= 9; ++theme) {
        std::vector<QRgb> set;
        // The colours sit at the even indices 0 to 16, nine for each theme.
        for (int i = 0; i <= 16; i += 2) {
            const QColor c = ProgressBar::ThemeColor(theme, i);
            ASSERT_TRUE(c.isValid()) << "theme " << theme << " colour " << i;
            set.push_back(c.rgb());
        }
        // Whole sets are compared, so two themes may share single colours but not all nine.
        for (const auto &earlier : sets)
            EXPECT_NE(set, earlier) << "theme " << theme << " repeats an earlier one";
        sets.push_back(set);
    }
}

// Changes one of the two custom colours at a time: colour 4 must react to the first alone, colour
// 12 to the second alone. Then a bar is drawn to see that its own custom colours reach the
// picture.
TEST(ProgressBarThemes, CustomThemeFollowsItsTwoColours)
{
    const int t = ProgressBar::CustomTheme;
    const QColor blue(0, 0, 255), red(255, 0, 0);
    // Colour 1 drives the background, colour 2 the fill and border.
    EXPECT_NE(ProgressBar::ThemeColor(t, 4, blue, red), ProgressBar::ThemeColor(t, 4, red, red));
    EXPECT_EQ(ProgressBar::ThemeColor(t, 12, blue, red), ProgressBar::ThemeColor(t, 12, red, red));
    EXPECT_NE(ProgressBar::ThemeColor(t, 12, blue, red), ProgressBar::ThemeColor(t, 12, blue, blue));
    EXPECT_EQ(ProgressBar::ThemeColor(t, 4, blue, red), ProgressBar::ThemeColor(t, 4, blue, blue));

    ProgressBar bar(QStringLiteral("b"));
    bar.resize(kW, kH);
    // Without text the sampled pixels can only be bar colours.
    bar.setTextStyle(0);
    bar.setTheme(t);
    bar.setCustomColor1(blue);
    bar.setCustomColor2(red);
    const QImage img = render(bar);
    // Row 18, the middle of the lower half: 12 + 13 / 2 in integers.
    const int lower = kH / 2 + (kH - kH / 2) / 2;
    // Value is still the default 50, so the fill ends at column 165: column 40 is filled and
    // column 289 is background.
    const QColor fillPx = at(img, 40, lower), backPx = at(img, kW - 40, lower);
    EXPECT_TRUE(between(fillPx, ProgressBar::ThemeColor(t, 12, blue, red), ProgressBar::ThemeColor(t, 14, blue, red)))
        << describe(fillPx);
    EXPECT_TRUE(between(backPx, ProgressBar::ThemeColor(t, 4, blue, red), ProgressBar::ThemeColor(t, 6, blue, red)))
        << describe(backPx);
}

// ---------------------------------------------------------------- drawing

class ProgressBarDrawing : public ProgressBarTest {
protected:
    // Text is off by default here, since its pixels would upset the colour checks; tests about
    // text turn it on again.
    ProgressBarDrawing() { bar.setTextStyle(0); }
    // These are rows 6 and 18, each about the middle of its half and clear of the border and of
    // the join at row 12.
    static constexpr int upper = kH / 4;                       // a row well inside the upper half
    static constexpr int lower = kH / 2 + (kH - kH / 2) / 2;  // ... and the lower half
};

TEST_F(ProgressBarDrawing, ValueZeroDrawsTheBackgroundOnly)
{
    bar.setValue(0);
    const QImage img = render(bar);
    // The outer columns are left out because the border is drawn there.
    for (int x = 2; x < kW - 2; ++x) {
        ASSERT_TRUE(between(at(img, x, upper), c1(0), c1(2))) << "x " << x << " " << describe(at(img, x, upper));
        ASSERT_TRUE(between(at(img, x, lower), c1(4), c1(6))) << "x " << x << " " << describe(at(img, x, lower));
    }
    // The gradients run from top to bottom of each half.
    EXPECT_LT(distance(at(img, kW / 2, 1), c1(0)), distance(at(img, kW / 2, 1), c1(2)));
    // Rows 11 and 12 are the two sides of the join: the upper gradient must have reached its end
    // and the lower one must start afresh. Rows 1 and 23 are used for the outer ends, as rows 0
    // and 24 belong to the border.
    EXPECT_LT(distance(at(img, kW / 2, kH / 2 - 1), c1(2)), distance(at(img, kW / 2, kH / 2 - 1), c1(0)));
    EXPECT_LT(distance(at(img, kW / 2, kH / 2), c1(4)), distance(at(img, kW / 2, kH / 2), c1(6)));
    EXPECT_LT(distance(at(img, kW / 2, kH - 2), c1(6)), distance(at(img, kW / 2, kH - 2), c1(4)));
}

TEST_F(ProgressBarDrawing, HalfValueFillsUpToTheFillWidth)
{
    bar.setValue(50);
    const int f = bar.fillExtent();
    ASSERT_EQ(f, 165);  // 164.5 rounded
    const QImage img = render(bar);
    // Ten columns to either side of the fill's edge, so this first check does not depend on its
    // exact place.
    EXPECT_TRUE(between(at(img, f - 10, upper), c1(8), c1(10))) << describe(at(img, f - 10, upper));
    EXPECT_TRUE(between(at(img, f - 10, lower), c1(12), c1(14))) << describe(at(img, f - 10, lower));
    EXPECT_TRUE(between(at(img, f + 10, upper), c1(0), c1(2))) << describe(at(img, f + 10, upper));
    EXPECT_TRUE(between(at(img, f + 10, lower), c1(4), c1(6))) << describe(at(img, f + 10, lower));
    // Each fill half runs from its top colour to its bottom colour.
    EXPECT_LT(distance(at(img, 40, 1), c1(8)), distance(at(img, 40, 1), c1(10)));
    EXPECT_LT(distance(at(img, 40, kH / 2 - 1), c1(10)), distance(at(img, 40, kH / 2 - 1), c1(8)));
    EXPECT_LT(distance(at(img, 40, kH / 2), c1(12)), distance(at(img, 40, kH / 2), c1(14)));
    EXPECT_LT(distance(at(img, 40, kH - 2), c1(14)), distance(at(img, 40, kH - 2), c1(12)));
    // The edge is exactly at F: column F - 1 is filled, column F is not.
    EXPECT_TRUE(between(at(img, f - 1, lower), c1(12), c1(14))) << describe(at(img, f - 1, lower));
    EXPECT_TRUE(between(at(img, f, lower), c1(4), c1(6))) << describe(at(img, f, lower));
}

// The clamped value has to reach the drawing as well: fill colours are looked for close to both
// ends, just inside the border.
TEST_F(ProgressBarDrawing, ValueAboveMaxDrawsAFullBar)
{
    bar.setValue(1000);
    EXPECT_EQ(bar.value(), 100);
    const QImage img = render(bar);
    for (int x : {3, kW / 2, kW - 4}) {
        EXPECT_TRUE(between(at(img, x, upper), c1(8), c1(10))) << "x " << x;
        EXPECT_TRUE(between(at(img, x, lower), c1(12), c1(14))) << "x " << x;
    }
}

TEST_F(ProgressBarDrawing, BorderOutlinesTheEdgesOnly)
{
    bar.setValue(30);
    const QImage img = render(bar);
    // The points on the long edges keep away from the corners, where the rounding makes the border
    // partly transparent and its exact colour would not be found.
    for (QPoint p : {QPoint(kW / 2, 0), QPoint(kW / 2, kH - 1), QPoint(0, kH / 2), QPoint(kW - 1, kH / 2),
                     QPoint(20, 0), QPoint(kW - 20, kH - 1)})
        EXPECT_EQ(at(img, p.x(), p.y()), c1(16)) << p.x() << "," << p.y();
    // Not filled: one pixel in from the edge is bar colour again.
    for (QPoint p : {QPoint(kW / 2, 1), QPoint(kW / 2, kH - 2), QPoint(1, kH / 4), QPoint(kW - 2, kH * 3 / 4)})
        EXPECT_NE(at(img, p.x(), p.y()), c1(16)) << p.x() << "," << p.y();
}

// Works out by hand which pixels the arc cuts. With rounding 20 the radius is 10 and the arc's
// centre lies at (10, 10). The inner corner of pixel (1, 1) is still 11.3 away, so the whole pixel
// goes; the outer corner of pixel (3, 3) is 9.9 away, so all of it stays.
TEST_F(ProgressBarDrawing, CornersAreClippedByTheRoundingEllipse)
{
    // Corner pixels are cut away wholly or, on the smoothed arc, in part.
    enum Cut { None, Part, Whole };
    struct Case {
        int rounded;
        QPoint p;
        Cut cut;
    };
    const std::vector<Case> cases = {
        {5, {0, 0}, Part},
        {5, {kW - 1, kH - 1}, Part},
        {5, {3, 3}, None},
        {5, {1, 1}, None},  // the ellipse is 5 wide: radius 2.5
        {0, {0, 0}, None},
        {0, {kW - 1, 0}, None},
        {20, {1, 1}, Whole},
        {20, {kW - 2, kH - 2}, Whole},
        {20, {0, kH / 2}, None},
        {20, {3, 3}, None},
        {20, {6, 6}, None},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "rounded " << c.rounded << " at " << c.p.x() << "," << c.p.y());
        // The same bar is used throughout, so each case must set its own rounding before
        // rendering.
        bar.setRoundedValue(c.rounded);
        const int alpha = at(render(bar), c.p.x(), c.p.y()).alpha();
        switch (c.cut) {
        case None: EXPECT_EQ(alpha, 255); break;
        case Part: EXPECT_LT(alpha, 255); break;
        case Whole: EXPECT_EQ(alpha, 0); break;
        }
    }
}

// The same drawing turned on its side: the fill grows down from the top, and the two halves lie
// left and right. At 25 of 100 over a height of 200 the fill ends at row 50.
TEST_F(ProgressBarDrawing, VerticalBarFillsFromTheTopWithSideHalves)
{
    bar.resize(25, 200);
    bar.setOrientations(2);
    bar.setValue(25);
    const int f = bar.fillExtent();
    ASSERT_EQ(f, 50);
    const QImage img = render(bar);
    // The width is 25, so columns 0 to 11 form the left half and 12 to 24 the right one; 6 and 18
    // lie about the middle of each.
    const int left = 6, right = 18;
    EXPECT_TRUE(between(at(img, left, 20), c1(8), c1(10))) << describe(at(img, left, 20));
    EXPECT_TRUE(between(at(img, right, 20), c1(12), c1(14))) << describe(at(img, right, 20));
    EXPECT_TRUE(between(at(img, left, 150), c1(0), c1(2))) << describe(at(img, left, 150));
    EXPECT_TRUE(between(at(img, right, 150), c1(4), c1(6))) << describe(at(img, right, 150));
    EXPECT_TRUE(between(at(img, right, f - 1), c1(12), c1(14)));
    EXPECT_TRUE(between(at(img, right, f), c1(4), c1(6)));
    // The gradients run across: constant down a column, changing along a row.
    EXPECT_EQ(at(img, left, 80), at(img, left, 180));
    // Both rows lie inside the fill, which ends at 50; a column crossing that edge would change
    // colour there.
    EXPECT_EQ(at(img, left, 5), at(img, left, 40));
    EXPECT_LT(distance(at(img, 1, 20), c1(8)), distance(at(img, 1, 20), c1(10)));
    // Column 11 is the left half's last one, so its gradient has to be near its end colour.
    EXPECT_LT(distance(at(img, 11, 20), c1(10)), distance(at(img, 11, 20), c1(8)));
    EXPECT_LT(distance(at(img, 13, 20), c1(12)), distance(at(img, 13, 20), c1(14)));
    EXPECT_LT(distance(at(img, 23, 20), c1(14)), distance(at(img, 23, 20), c1(12)));
    EXPECT_LT(distance(at(img, 1, 150), c1(0)), distance(at(img, 1, 150), c1(2)));
    EXPECT_LT(distance(at(img, 11, 150), c1(2)), distance(at(img, 11, 150), c1(0)));
    // The border runs round the tall shape.
    EXPECT_EQ(at(img, 12, 0), c1(16));
    EXPECT_EQ(at(img, 12, 199), c1(16));
    EXPECT_EQ(at(img, 0, 100), c1(16));
    EXPECT_EQ(at(img, 24, 100), c1(16));
}

// Every visible pixel must be grey, and text and effect must show their own greys, 85 and 170, so
// that merely leaving the text out does not pass.
TEST_F(ProgressBarDrawing, DisabledBarIsDrawnInGreys)
{
    bar.setValue(50);
    bar.setTextStyle(3);
    bar.setText(QStringLiteral("MMMM"));
    bar.setTextFont(crispFont());
    // Effect 5 draws one copy in the effect colour behind the text, so both colours appear in the
    // picture.
    bar.setTextEffect(5);
    bar.setTextForeColor(QColor(255, 0, 0));      // greys to 85
    bar.setTextEffectColor(QColor(0, 255, 255));  // greys to 170
    bar.setBarEnabled(false);
    EXPECT_FALSE(bar.property("Enabled").toBool());
    const QImage img = render(bar);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const QColor c = at(img, x, y);
            // Fully transparent pixels are the cut corners, which hold no bar colour to judge.
            if (c.alpha() == 0)
                continue;
            ASSERT_TRUE(c.red() == c.green() && c.green() == c.blue()) << x << "," << y << " " << describe(c);
        }
    EXPECT_FALSE(pixelsOf(img, QColor(85, 85, 85)).empty()) << "text not drawn in its grey";
    EXPECT_FALSE(pixelsOf(img, QColor(170, 170, 170)).empty()) << "effect not drawn in its grey";
    EXPECT_TRUE(between(at(img, kW - 10, upper), grey(c1(0)), grey(c1(2))));
    EXPECT_TRUE(between(at(img, 10, lower), grey(c1(12)), grey(c1(14))));
    EXPECT_EQ(at(img, kW / 2, 0), grey(c1(16)));

    // Enabling the bar must bring the theme's colours back, which shows that the greys do not
    // replace them for good.
    bar.setBarEnabled(true);
    const QImage again = render(bar);
    EXPECT_TRUE(between(at(again, 10, lower), c1(12), c1(14)));
}

TEST_F(ProgressBarDrawing, TextIsDrawnOnlyWhenTheStyleGivesOne)
{
    // With no fill the bar is all light background, and style 1 has a "0" to show.
    bar.setValue(0);
    bar.setTextStyle(3);
    bar.setText(QStringLiteral("当前更新"));
    bar.setTextFont(mainWindowFont());
    const QFontMetrics fm(bar.textFont());
    const int tw = fm.horizontalAdvance(bar.text());
    const QRect centred(kW / 2 - tw / 2, 0, tw, kH);
    EXPECT_TRUE(hasDarkPixel(render(bar), centred));

    // The text is still set, so only the style keeps it from being drawn. The whole bar can be
    // searched because its border is too light to count as dark.
    bar.setTextStyle(0);
    EXPECT_FALSE(hasDarkPixel(render(bar), bar.rect()));
    bar.setTextStyle(1);  // "0"
    EXPECT_TRUE(hasDarkPixel(render(bar), bar.rect()));
}

// Does not predict the glyphs' pixels: it takes the text as drawn at alignment 1 and expects the
// same pixels, moved, at the other places.
TEST_F(ProgressBarDrawing, TextPlacedByAlignment)
{
    bar.setRoundedValue(0);  // nothing clipped at the corners
    bar.setTextStyle(3);
    bar.setText(QStringLiteral("Ag8"));
    bar.setTextFont(crispFont());
    const QFontMetrics fm(bar.textFont());
    // Kept as doubles so that half pixels survive until the final rounding; integer halves would
    // move some places by one pixel.
    const double tw = fm.horizontalAdvance(bar.text());
    const double th = fm.height();
    const double w = kW, h = kH;
    auto place = [&](int alignment) -> QPoint {
        double x = 0, y = 0;
        if (alignment >= 1 && alignment <= 9) {
            // Alignments run down the columns: 1 to 3 left, 4 to 6 centre, 7 to 9 right. For 5, (5
            // - 1) / 3 and (5 - 1) % 3 are both 1, the middle of the bar. Numbers outside 1 to 9
            // keep (0, 0), one pixel left of alignment 1.
            const int col = (alignment - 1) / 3, row = (alignment - 1) % 3;
            x = col == 0 ? 1 : col == 1 ? w / 2 - tw / 2 - 1 : w - tw - 3;
            y = row == 0 ? 0 : row == 1 ? h / 2 - th / 2 - 1 : h - th - 1;
        }
        return QPoint(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
    };

    const QColor black(0, 0, 0);
    bar.setTextAlignment(1);
    // Text colour and effect are still the defaults, black and plain, and nothing else on the bar
    // is black, so this set is the text alone.
    const Mask reference = pixelsOf(render(bar), black);
    ASSERT_FALSE(reference.empty());
    // At alignment 1 the text lies in its measured box at (1, 0).
    for (auto [x, y] : reference) {
        ASSERT_GE(x, 1 - 1);
        ASSERT_LT(x, 1 + tw + 1);
        ASSERT_GE(y, 0);
        ASSERT_LT(y, th);
    }
    // Every other alignment draws the same pixels moved by the difference of places.
    for (int alignment : {2, 3, 4, 5, 6, 7, 8, 9, 0, 10}) {
        SCOPED_TRACE(alignment);
        bar.setTextAlignment(alignment);
        // Each place is rounded before the subtraction, because the text is expected at whole
        // pixels; rounding the difference instead could be off by one.
        const QPoint d = place(alignment) - place(1);
        EXPECT_EQ(pixelsOf(render(bar), black), shifted(reference, d.x(), d.y()));
    }
}

// Builds the expected picture pixel by pixel from three parts, the plain text's pixels, the bar
// without text and the shifted copies of each effect, and compares it with what is drawn.
TEST_F(ProgressBarDrawing, TextEffectsDrawTheirCopiesBeforeTheText)
{
    bar.setTextStyle(3);
    bar.setText(QStringLiteral("当前更新 8%"));
    bar.setTextFont(crispFont());
    const QColor black(0, 0, 0), effect(255, 0, 0), shadow(128, 128, 128);
    bar.setTextEffectColor(effect);

    bar.setTextEffect(1);
    const QImage plain = render(bar);
    const Mask text = pixelsOf(plain, black);
    ASSERT_FALSE(text.empty());
    // Style 0 is set only to take the picture of the bare bar; the text must be back on before the
    // effects are drawn.
    bar.setTextStyle(0);
    const QImage background = render(bar);
    bar.setTextStyle(3);

    struct Copy {
        int dx, dy;
        QColor colour;
    };
    // The order of the copies counts. Effect 2 draws the shadow second, so where both copies fall
    // on one pixel the shadow is seen.
    const std::vector<std::pair<int, std::vector<Copy>>> cases = {
        {1, {}},
        {2, {{-1, -1, effect}, {1, 1, shadow}}},
        {3, {{1, 1, effect}, {-1, 0, shadow}}},
        {4, {{1, 0, effect}, {-1, 0, effect}, {0, -1, effect}, {0, 1, effect}}},
        {5, {{1, 1, effect}}},
    };
    for (const auto &[fx, copies] : cases) {
        SCOPED_TRACE(fx);
        bar.setTextEffect(fx);
        const QImage img = render(bar);
        // Later drawing covers earlier: the copies in order, then the text.
        std::map<std::pair<int, int>, QColor> expected;
        // Assigning to the same key again replaces the colour, as later drawing does; the text is
        // therefore entered last.
        for (const Copy &c : copies)
            for (auto [x, y] : text)
                expected[{x + c.dx, y + c.dy}] = c.colour;
        for (auto p : text)
            expected[p] = black;
        int wrong = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const auto it = expected.find({x, y});
                const QColor want = it != expected.end() ? it->second : background.pixelColor(x, y);
                // The counter goes up only for a pixel that differs, and the first three are
                // described. The rest are still counted, so one misplaced copy does not flood the
                // output.
                if (img.pixelColor(x, y) != want && ++wrong <= 3)
                    ADD_FAILURE() << x << "," << y << " is " << describe(img.pixelColor(x, y)) << ", expected "
                                  << describe(want);
            }
        EXPECT_EQ(wrong, 0);
    }
    // Unknown effects draw no text at all.
    for (int fx : {0, 6, -2}) {
        SCOPED_TRACE(fx);
        bar.setTextEffect(fx);
        // Style 3 and the text are still set, so the picture can equal the bare bar only if the
        // effect number alone suppresses the text.
        EXPECT_EQ(render(bar), background);
    }
}

}  // namespace

