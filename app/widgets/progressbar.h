#pragma once
// The program's own progress bar: a rounded, two-tone gradient bar with a line of
// text drawn over it.
#include "base/progressrange.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

namespace lumenra::app {

class ProgressBar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Max READ max WRITE setMax NOTIFY propertyChanged)
    Q_PROPERTY(int Min READ min WRITE setMin NOTIFY propertyChanged)
    Q_PROPERTY(int Value READ value WRITE setValue NOTIFY propertyChanged)
    Q_PROPERTY(QString Text READ text WRITE setText NOTIFY propertyChanged)
    Q_PROPERTY(int TextStyle READ textStyle WRITE setTextStyle NOTIFY propertyChanged)
    Q_PROPERTY(int TextAlignment READ textAlignment WRITE setTextAlignment NOTIFY propertyChanged)
    Q_PROPERTY(int TextEffect READ textEffect WRITE setTextEffect NOTIFY propertyChanged)
    Q_PROPERTY(QColor TextEffectColor READ textEffectColor WRITE setTextEffectColor NOTIFY propertyChanged)
    Q_PROPERTY(QColor TextForeColor READ textForeColor WRITE setTextForeColor NOTIFY propertyChanged)
    Q_PROPERTY(QFont TextFont READ textFont WRITE setTextFont NOTIFY propertyChanged)
    Q_PROPERTY(int Theme READ theme WRITE setTheme NOTIFY propertyChanged)
    Q_PROPERTY(int Orientations READ orientations WRITE setOrientations NOTIFY propertyChanged)
    Q_PROPERTY(int RoundedValue READ roundedValue WRITE setRoundedValue NOTIFY propertyChanged)
    Q_PROPERTY(bool Enabled READ isEnabled WRITE setBarEnabled NOTIFY propertyChanged)
    Q_PROPERTY(QColor PBSCustomeColor1 READ customColor1 WRITE setCustomColor1 NOTIFY propertyChanged)
    Q_PROPERTY(QColor PBSCustomeColor2 READ customColor2 WRITE setCustomColor2 NOTIFY propertyChanged)

public:
    // name becomes the objectName and the default Text.
    explicit ProgressBar(const QString &name, QWidget *parent = nullptr);
    // As a Designer form creates it: objectName and Text come from the form.
    explicit ProgressBar(QWidget *parent = nullptr);

    int max() const { return range_.max(); }
    int min() const { return range_.min(); }
    int value() const { return range_.value(); }
    QString text() const { return text_; }
    int textStyle() const { return textStyle_; }
    int textAlignment() const { return textAlignment_; }
    int textEffect() const { return textEffect_; }
    QColor textEffectColor() const { return textEffectColor_; }
    QColor textForeColor() const { return textForeColor_; }
    QFont textFont() const { return textFont_; }
    int theme() const { return theme_; }
    int orientations() const { return orientations_; }
    int roundedValue() const { return roundedValue_; }
    QColor customColor1() const { return customColor1_; }
    QColor customColor2() const { return customColor2_; }

    void setMax(int v);
    void setMin(int v);
    void setValue(int v);
    void setText(const QString &t);
    void setTextStyle(int v);
    void setTextAlignment(int v);
    void setTextEffect(int v);
    void setTextEffectColor(const QColor &c);
    void setTextForeColor(const QColor &c);
    void setTextFont(const QFont &f);
    void setTheme(int v);
    void setOrientations(int v);
    void setRoundedValue(int v);
    void setBarEnabled(bool on);
    void setCustomColor1(const QColor &c);
    void setCustomColor2(const QColor &c);

    // Theme number of the colour set built from PBSCustomeColor1 (background) and
    // PBSCustomeColor2 (fill); numbers outside 1 ... 9 and this one draw as theme 1.
    static constexpr int CustomTheme = 10;

    // The 17 colours (0 ... 16) of a theme; 1 is the program's own. Only the even
    // entries are used; odd or out-of-range indices give an invalid colour.
    static QColor ThemeColor(int theme, int index, const QColor &custom1 = {}, const QColor &custom2 = {});
    // The text as TextStyle shows it (empty when it shows none).
    QString shownText() const;
    // Fill extent in pixels along the bar for the current Value and Max.
    int fillExtent() const;

signals:
    void propertyChanged(const QString &name);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void changed(const char *name);

    ProgressRange range_;
    QString text_;
    int textStyle_ = 1;
    int textAlignment_ = 5;
    int textEffect_ = 1;
    QColor textEffectColor_{200, 200, 200};
    QColor textForeColor_{0, 0, 0};
    QFont textFont_;
    bool textFontSet_ = false;  // false: textFont_ follows the widget's font
    int theme_ = 1;
    int orientations_ = 1;
    int roundedValue_ = 5;
    QColor customColor1_{0, 0, 0};
    QColor customColor2_{0, 0, 0};
};

}  // namespace lumenra::app
