// The progress bar control: its range, value and the drawing of its bar and text.
#include "app/widgets/progressbar.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace lumenra::app {

namespace {

using Palette17 = std::array<QColor, 17>;

QColor mix(const QColor &a, const QColor &b, double t)
{
    auto lerp = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
    return QColor(lerp(a.red(), b.red()), lerp(a.green(), b.green()), lerp(a.blue(), b.blue()));
}

// A colour set in the layout of the program's own theme, derived from a background
// tone and a fill tone: light glossy upper halves, deeper lower halves, and a border
// in the fill tone.
Palette17 derivedTheme(const QColor &background, const QColor &fill)
{
    const QColor white(255, 255, 255);
    const QColor black(0, 0, 0);
    Palette17 p;
    p[0] = mix(white, background, 0.08);
    p[2] = mix(white, background, 0.30);
    p[4] = mix(white, background, 0.45);
    p[6] = mix(white, background, 0.22);
    p[8] = mix(white, fill, 0.15);
    p[10] = mix(white, fill, 0.60);
    p[12] = fill;
    p[14] = mix(white, fill, 0.35);
    p[16] = mix(fill, black, 0.10);
    return p;
}

Palette17 themeOne()
{
    Palette17 p;
    p[0] = QColor(248, 246, 242);
    p[2] = QColor(233, 227, 211);
    p[4] = QColor(226, 215, 182);
    p[6] = QColor(239, 233, 215);
    p[8] = QColor(251, 244, 223);
    p[10] = QColor(239, 213, 133);
    p[12] = QColor(203, 166, 57);
    p[14] = QColor(237, 224, 187);
    p[16] = QColor(204, 168, 62);
    return p;
}

Palette17 themePalette(int theme, const QColor &custom1, const QColor &custom2)
{
    // Background tone and fill tone of themes 2 ... 9.
    static const std::array<std::pair<QColor, QColor>, 8> tones{{
        {QColor(150, 170, 200), QColor(40, 100, 200)},   // 2 blue
        {QColor(160, 190, 160), QColor(50, 150, 60)},    // 3 green
        {QColor(200, 160, 160), QColor(190, 40, 40)},    // 4 red
        {QColor(170, 170, 170), QColor(110, 110, 120)},  // 5 silver
        {QColor(185, 165, 200), QColor(120, 60, 170)},   // 6 purple
        {QColor(210, 180, 150), QColor(230, 120, 20)},   // 7 orange
        {QColor(150, 195, 195), QColor(20, 140, 140)},   // 8 teal
        {QColor(90, 90, 100), QColor(30, 30, 40)},       // 9 dark
    }};
    if (theme >= 2 && theme <= 9)
        return derivedTheme(tones[theme - 2].first, tones[theme - 2].second);
    if (theme == ProgressBar::CustomTheme)
        return derivedTheme(custom1, custom2);
    return themeOne();
}

QColor greyed(const QColor &c)
{
    const int g = (c.red() + c.green() + c.blue()) / 3;
    return QColor(g, g, g);
}

// Fills rect with a two-stop gradient running from its top to its bottom
// (vertical) or from its left to its right.
void gradientFill(QPainter &p, const QRect &rect, const QColor &from, const QColor &to, bool vertical)
{
    if (rect.isEmpty())
        return;
    QLinearGradient g(rect.topLeft(), vertical ? QPointF(rect.left(), rect.top() + rect.height())
                                               : QPointF(rect.left() + rect.width(), rect.top()));
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    p.fillRect(rect, g);
}

// Smooth corners. The fills are pixel-aligned rectangles and the border runs through
// pixel centres, so straight edges stay crisp and exact.
void clipToRoundedBar(QPainter &p, int w, int h, double radius)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, w, h), radius, radius);
    p.setClipPath(clip);
}

// The colours a paint uses: the theme's and the text's, all in greys when disabled.
struct BarColours {
    Palette17 theme;
    QColor fore, effect;
};

BarColours barColours(const Palette17 &theme, const QColor &fore, const QColor &effect, bool enabled)
{
    BarColours c{theme, fore, effect};
    if (!enabled) {
        for (QColor &t : c.theme)
            t = greyed(t);
        c.fore = greyed(c.fore);
        c.effect = greyed(c.effect);
    }
    return c;
}

// The first of the four theme colours of the track (the whole bar) and of the fill.
constexpr size_t kTrackColours = 0;
constexpr size_t kFillColours = 8;

// The bar's two halves up to extent pixels along it, each a gradient across: the upper
// and lower halves of a horizontal bar, the left and right ones of a vertical bar (whose
// fill grows downwards). The halves take theme colours first ... first + 2 and
// first + 4 ... first + 6.
void drawHalves(QPainter &p, int w, int h, bool vertical, int extent, const Palette17 &theme, size_t first)
{
    const QColor &a0 = theme[first], &a1 = theme[first + 2], &b0 = theme[first + 4], &b1 = theme[first + 6];
    if (vertical) {
        const int half = w / 2;
        gradientFill(p, QRect(0, 0, half, extent), a0, a1, false);
        gradientFill(p, QRect(half, 0, w - half, extent), b0, b1, false);
    } else {
        const int half = h / 2;
        gradientFill(p, QRect(0, 0, extent, half), a0, a1, true);
        gradientFill(p, QRect(0, half, extent, h - half), b0, b1, true);
    }
}

// The outline from pixel 0 to pixel W - 1 (and H - 1): a one-pixel pen centred on those
// pixels.
void drawOutline(QPainter &p, int w, int h, double radius, const QColor &colour)
{
    p.setPen(QPen(colour, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), radius, radius);
}

// The top left corner of a text tw by th pixels in a w by h bar for TextAlignment 1 ... 9:
// left, centre and right columns of top, middle and bottom; any other value puts it at 0, 0.
QPointF textPlace(int alignment, int w, int h, double tw, double th)
{
    if (alignment < 1 || alignment > 9)
        return {0, 0};
    const int column = (alignment - 1) / 3;
    const int line = (alignment - 1) % 3;
    const double x = column == 0 ? 1 : column == 1 ? w / 2.0 - tw / 2 - 1 : w - tw - 3;
    const double y = line == 0 ? 0 : line == 1 ? h / 2.0 - th / 2 - 1 : h - th - 1;
    return {x, y};
}

void drawTextAt(QPainter &p, const QString &text, QPoint baseline, const QColor &colour)
{
    p.setPen(colour);
    p.drawText(baseline, text);
}

// The copies of the text a TextEffect draws before the text itself, in order: offset and
// whether in the shadow grey rather than TextEffectColor.
struct TextCopy {
    int dx, dy;
    bool shadow;
};

void drawTextCopies(QPainter &p, const QString &text, QPoint baseline, int effect, const QColor &effectColour)
{
    // TextEffect 1 ... 5.
    static const std::vector<TextCopy> copies[] = {
        {},
        {{-1, -1, false}, {1, 1, true}},
        {{1, 1, false}, {-1, 0, true}},
        {{1, 0, false}, {-1, 0, false}, {0, -1, false}, {0, 1, false}},
        {{1, 1, false}},
    };
    if (effect < 1 || effect > 5)
        return;
    const QColor shadow(128, 128, 128);
    for (const TextCopy &c : copies[effect - 1])
        drawTextAt(p, text, baseline + QPoint(c.dx, c.dy), c.shadow ? shadow : effectColour);
}

}  // namespace

ProgressBar::ProgressBar(const QString &name, QWidget *parent) : QWidget(parent), text_(name), textFont_(font())
{
    setObjectName(name);
}

ProgressBar::ProgressBar(QWidget *parent) : QWidget(parent), textFont_(font()) {}

void ProgressBar::changed(const char *name)
{
    update();
    emit propertyChanged(QString::fromLatin1(name));
}

void ProgressBar::setMax(int v)
{
    range_.setMax(v);
    changed("Max");
}

void ProgressBar::setMin(int v)
{
    range_.setMin(v);
    changed("Min");
}

void ProgressBar::setValue(int v)
{
    range_.setValue(v);
    changed("Value");
}

void ProgressBar::setText(const QString &t)
{
    text_ = t;
    changed("Text");
}

void ProgressBar::setTextStyle(int v)
{
    textStyle_ = v;
    changed("TextStyle");
}

void ProgressBar::setTextAlignment(int v)
{
    textAlignment_ = v;
    changed("TextAlignment");
}

void ProgressBar::setTextEffect(int v)
{
    textEffect_ = v;
    changed("TextEffect");
}

void ProgressBar::setTextEffectColor(const QColor &c)
{
    textEffectColor_ = c;
    changed("TextEffectColor");
}

void ProgressBar::setTextForeColor(const QColor &c)
{
    textForeColor_ = c;
    changed("TextForeColor");
}

void ProgressBar::setTextFont(const QFont &f)
{
    textFont_ = f;
    textFontSet_ = true;
    changed("TextFont");
}

void ProgressBar::setTheme(int v)
{
    theme_ = v;
    changed("Theme");
}

void ProgressBar::setOrientations(int v)
{
    orientations_ = v;
    changed("Orientations");
}

void ProgressBar::setRoundedValue(int v)
{
    roundedValue_ = v;
    changed("RoundedValue");
}

void ProgressBar::setBarEnabled(bool on)
{
    // The repaint for an actual change also comes from changeEvent; this covers a
    // write of the current state, which still counts as setting the property.
    setEnabled(on);
    changed("Enabled");
}

void ProgressBar::setCustomColor1(const QColor &c)
{
    customColor1_ = c;
    changed("PBSCustomeColor1");
}

void ProgressBar::setCustomColor2(const QColor &c)
{
    customColor2_ = c;
    changed("PBSCustomeColor2");
}

QColor ProgressBar::ThemeColor(int theme, int index, const QColor &custom1, const QColor &custom2)
{
    if (index < 0 || index > 16 || index % 2 != 0)
        return {};
    return themePalette(theme, custom1, custom2)[static_cast<size_t>(index)];
}

QString ProgressBar::shownText() const
{
    switch (textStyle_) {
    case 1:
        return QString::number(value());
    case 2: {
        // A floating-point quotient, written with up to 15 significant digits.
        const double percent = 100.0 * value() / max();
        return QString::number(percent, 'g', 15).replace(QLatin1Char('e'), QLatin1Char('E')) + QLatin1Char('%');
    }
    case 3:
        return text_;
    default:
        return {};
    }
}

int ProgressBar::fillExtent() const
{
    const int along = orientations_ == 2 ? height() : width();
    const double percent = 100.0 * value() / max();
    return static_cast<int>(std::lround(along * percent / 100.0));
}

void ProgressBar::changeEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::EnabledChange:
        update();
        break;
    case QEvent::FontChange:
        // Until a font of its own is set, the text follows the widget's font, which
        // in turn follows the hosting window's.
        if (!textFontSet_)
            textFont_ = font();
        update();
        break;
    default:
        break;
    }
    QWidget::changeEvent(event);
}

void ProgressBar::paintEvent(QPaintEvent * /*event*/)
{
    const int w = width();
    const int h = height();
    if (w <= 0 || h <= 0)
        return;

    QPainter p(this);
    const double radius = std::max(0, roundedValue_) / 2.0;
    clipToRoundedBar(p, w, h, radius);

    const BarColours colours =
        barColours(themePalette(theme_, customColor1_, customColor2_), textForeColor_, textEffectColor_, isEnabled());
    const bool vertical = orientations_ == 2;
    drawHalves(p, w, h, vertical, vertical ? h : w, colours.theme, kTrackColours);
    if (value() > 0)
        drawHalves(p, w, h, vertical, fillExtent(), colours.theme, kFillColours);
    drawOutline(p, w, h, radius, colours.theme[16]);

    const QString shown = shownText();
    if (shown.isEmpty() || textEffect_ < 1 || textEffect_ > 5)
        return;
    const QFontMetrics fm(textFont_);
    const QPointF place = textPlace(textAlignment_, w, h, fm.horizontalAdvance(shown), fm.height());
    // The place is the text's top left corner; QPainter draws at the baseline.
    const QPoint baseline(static_cast<int>(std::lround(place.x())),
                          static_cast<int>(std::lround(place.y())) + fm.ascent());
    p.setFont(textFont_);
    drawTextCopies(p, shown, baseline, textEffect_, colours.effect);
    drawTextAt(p, shown, baseline, colours.fore);
}

}  // namespace lumenra::app
