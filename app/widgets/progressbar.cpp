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
    // Smooth corners. The fills are pixel-aligned rectangles and the border runs
    // through pixel centres, so straight edges stay crisp and exact.
    p.setRenderHint(QPainter::Antialiasing, true);

    const double radius = std::max(0, roundedValue_) / 2.0;
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, w, h), radius, radius);
    p.setClipPath(clip);

    Palette17 colours = themePalette(theme_, customColor1_, customColor2_);
    QColor fore = textForeColor_;
    QColor effect = textEffectColor_;
    if (!isEnabled()) {
        for (QColor &c : colours)
            c = greyed(c);
        fore = greyed(fore);
        effect = greyed(effect);
    }

    const int fill = fillExtent();
    if (orientations_ == 2) {
        // Left and right halves, each a gradient across; the fill grows downwards.
        const int half = w / 2;
        gradientFill(p, QRect(0, 0, half, h), colours[0], colours[2], false);
        gradientFill(p, QRect(half, 0, w - half, h), colours[4], colours[6], false);
        if (value() > 0) {
            gradientFill(p, QRect(0, 0, half, fill), colours[8], colours[10], false);
            gradientFill(p, QRect(half, 0, w - half, fill), colours[12], colours[14], false);
        }
    } else {
        const int half = h / 2;
        gradientFill(p, QRect(0, 0, w, half), colours[0], colours[2], true);
        gradientFill(p, QRect(0, half, w, h - half), colours[4], colours[6], true);
        if (value() > 0) {
            gradientFill(p, QRect(0, 0, fill, half), colours[8], colours[10], true);
            gradientFill(p, QRect(0, half, fill, h - half), colours[12], colours[14], true);
        }
    }

    // The outline from pixel 0 to pixel W - 1 (and H - 1): a one-pixel pen centred
    // on those pixels.
    p.setPen(QPen(colours[16], 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), radius, radius);

    const QString shown = shownText();
    if (shown.isEmpty() || textEffect_ < 1 || textEffect_ > 5)
        return;

    const QFontMetrics fm(textFont_);
    const double tw = fm.horizontalAdvance(shown);
    const double th = fm.height();
    double x = 0;
    double y = 0;
    switch (textAlignment_) {
    case 1:
        x = 1;
        y = 0;
        break;
    case 2:
        x = 1;
        y = h / 2.0 - th / 2 - 1;
        break;
    case 3:
        x = 1;
        y = h - th - 1;
        break;
    case 4:
        x = w / 2.0 - tw / 2 - 1;
        y = 0;
        break;
    case 5:
        x = w / 2.0 - tw / 2 - 1;
        y = h / 2.0 - th / 2 - 1;
        break;
    case 6:
        x = w / 2.0 - tw / 2 - 1;
        y = h - th - 1;
        break;
    case 7:
        x = w - tw - 3;
        y = 0;
        break;
    case 8:
        x = w - tw - 3;
        y = h / 2.0 - th / 2 - 1;
        break;
    case 9:
        x = w - tw - 3;
        y = h - th - 1;
        break;
    default:
        break;
    }
    const int tx = static_cast<int>(std::lround(x));
    // The place is the text's top left corner; QPainter draws at the baseline.
    const int ty = static_cast<int>(std::lround(y)) + fm.ascent();

    p.setFont(textFont_);
    auto copyAt = [&](int dx, int dy, const QColor &c) {
        p.setPen(c);
        p.drawText(tx + dx, ty + dy, shown);
    };
    const QColor shadow(128, 128, 128);
    switch (textEffect_) {
    case 2:
        copyAt(-1, -1, effect);
        copyAt(1, 1, shadow);
        break;
    case 3:
        copyAt(1, 1, effect);
        copyAt(-1, 0, shadow);
        break;
    case 4:
        copyAt(1, 0, effect);
        copyAt(-1, 0, effect);
        copyAt(0, -1, effect);
        copyAt(0, 1, effect);
        break;
    case 5:
        copyAt(1, 1, effect);
        break;
    default:
        break;
    }
    copyAt(0, 0, fore);
}

}  // namespace lumenra::app
