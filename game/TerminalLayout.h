#pragma once
// Building blocks of the terminal's pages, laid out in design pixels.
//
// The terminal is designed at 842 x 692 pixels, but the host shows it at
// whatever size the monitor picture has on the screen. Rather than scaling a
// painted picture of it (which blurs text and pictures), every design measure
// (font size, fixed size, layout margin and spacing, frame width) is kept on
// the widget or layout that uses it, and ApplyScale re-applies all of them
// multiplied by one factor. The pages use box layouts, so a terminal wider
// than the design (the glass of the monitor is) spreads its contents
// horizontally while text and frames keep their proportions.

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QWidget>

class QBoxLayout;
class QLayout;

namespace Terminal {

constexpr int DesignWidth = 842;
constexpr int DesignHeight = 692;

inline const QColor Lime{0, 255, 0};
inline const QColor Green{0, 128, 0};
inline const QColor Black{0, 0, 0};
inline const QColor White{255, 255, 255};

// The code points the terminal asks of the icon font ("Segoe Fluent Icons",
// the project's own font where the system lacks it). Every one of them is
// in that font.
namespace Glyph {
constexpr char32_t Focus = 0xF0AF;  // the pointer a focused key shows
constexpr char32_t Save = 0xE74E;
constexpr char32_t Next = 0xE76C;   // a chevron
constexpr char32_t Retry = 0x1F501; // two arrows chasing each other
constexpr char32_t All[] = {Focus, Save, Next, Retry};
} // namespace Glyph

// One code point of the icon font as text.
inline QString IconText(char32_t glyph)
{
    return QString::fromUcs4(&glyph, 1);
}

// The terminal's typeface (the game carries it; see LoadGameFonts).
inline const QString FontFamily = QStringLiteral("Terminal");

// Registers the game's own fonts ("Terminal", and the icon font when the
// system lacks "Segoe Fluent Icons"). Safe to call more than once.
void LoadGameFonts();

// The factor that fits the design into size: the smaller of the two ratios.
double ScaleFor(const QSize& size);

// Rounds a design measure at scale s; a positive measure never becomes 0.
int Scaled(double designPx, double s);

// Design measures kept on widgets and layouts.
void SetDesignFont(QWidget* widget, int px, bool bold = false);
void SetDesignFixedHeight(QWidget* widget, int px);
void SetDesignFixedWidth(QWidget* widget, int px);
void SetDesignFixedSize(QWidget* widget, int w, int h);
void SetDesignMinimumHeight(QWidget* widget, int px);
void SetDesignMargins(QLayout* layout, int left, int top, int right, int bottom);
void SetDesignSpacing(QLayout* layout, int px);

// Re-applies every design measure below root (root included) at scale s.
void ApplyScale(QWidget* root, double s);

// A widget that paints design measures of its own (frames, offsets).
class TScalable {
public:
    virtual ~TScalable() = default;
    virtual void SetScale(double s) = 0;
};

// A rectangle filled with a colour and framed in another, the frame given in
// design pixels: the panels, bars and boxes of the terminal.
class TBox : public QWidget, public TScalable {
    Q_OBJECT
    // The top edge, for animations that slide a box in (the notification bar).
    Q_PROPERTY(int Top READ y WRITE SetTop)
public:
    explicit TBox(QWidget* parent, QColor fill = Black, QColor frame = Black, int frameWidth = 0);

    void SetFill(const QColor& color);
    void SetFrame(const QColor& color);
    QColor Fill() const { return FFill; }
    QColor Frame() const { return FFrame; }
    void SetTop(int top) { move(x(), top); }
    void SetScale(double s) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor FFill;
    QColor FFrame;
    int FDesignFrame = 0;
    double FScale = 1.0;
};

// A text of the terminal: the Terminal face at a design size, in one colour.
QLabel* Text(QWidget* parent, const QString& text, int px = 27, bool bold = false, QColor color = Lime);

// Sets a widget's text colour (labels) through its palette.
void SetTextColor(QWidget* widget, const QColor& color);

// Layout helpers: a box layout on parent (or nested in another), with design
// margins and spacing.
QBoxLayout* VBox(QWidget* parent, int margin = 0, int spacing = 0);
QBoxLayout* HBox(QWidget* parent, int margin = 0, int spacing = 0);
QBoxLayout* NestedHBox(QBoxLayout* into, int spacing = 0);
QBoxLayout* NestedVBox(QBoxLayout* into, int spacing = 0);

} // namespace Terminal
