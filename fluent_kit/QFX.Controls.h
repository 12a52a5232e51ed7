#pragma once
// The base of every visible kit control: padding and margins, the alignment
// of a control inside its kit container, the interaction state (none, hover,
// press) kept in one place, and the theme update.

#include "fluent_kit/QFX.ThemeManager.h"

#include <QMargins>
#include <QPixmap>
#include <QRect>
#include <QWidget>

#include <cstdint>

class QAbstractScrollArea;
class QPainter;

// Icon position next to a caption.
enum class FXDrawLayout : std::uint8_t { Left, Top, Right, Bottom };
// Alignment along one axis.
enum class TLayout : std::uint8_t { Beginning, Center, Ending };
enum class FXBackgroundColor : std::uint8_t { Background, Content };
// Where a control docks inside its kit container.
enum class FXAlign : std::uint8_t { None, Top, Bottom, Left, Right, Client };

struct FXSideValues {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Around = 0;
    int Horizontal = 0;
    int Vertical = 0;

    int EffectiveLeft() const { return Left + Horizontal + Around; }
    int EffectiveTop() const { return Top + Vertical + Around; }
    int EffectiveRight() const { return Right + Horizontal + Around; }
    int EffectiveBottom() const { return Bottom + Vertical + Around; }
    QMargins Margins() const { return {EffectiveLeft(), EffectiveTop(), EffectiveRight(), EffectiveBottom()}; }
};

// A kit container whose colour the controls inside it draw their background with.
class IFXContainer {
public:
    virtual ~IFXContainer() = default;
    virtual FXColor ContainerColor() const = 0;
};

// What a control shows as its icon.
struct FXIconSelect {
    enum class Type : std::uint8_t { None, Image, SegoeIcon };
    Type Kind = Type::None;
    QString SelectSegoe; // one or more glyphs of the icon font
    QPixmap Picture;

    bool Enabled() const { return Kind != Type::None; }
    static FXIconSelect Glyph(const QString& glyphs) { return {Type::SegoeIcon, glyphs, {}}; }
    static FXIconSelect Glyph(char32_t codePoint);
    static FXIconSelect Image(const QPixmap& picture) { return {Type::Image, {}, picture}; }
    // Draws the icon into rect: a glyph at its height, a picture stretched.
    void Draw(QPainter& painter, const QRectF& rect, const QColor& color) const;
};

// Rounds to the nearest integer, halves to even.
int FXNearest(double value);

// The width text takes when drawn on one line in font, the overhang of its
// last glyph included: a rectangle this wide clips none of it.
int FXTextWidth(const QFont& font, const QString& text);

// The width to wrap text at, at most width. Chinese and Japanese break
// between any two characters, so a paragraph's last line may get a single
// character (often with the full stop after it); a slightly narrower width
// gives it company from the line above, and is taken only when the text
// still needs no more lines than at the full width.
int FXWrapWidth(const QFont& font, const QString& text, int width);

// text as it is wrapped at width. Chinese and Japanese break between any two
// characters, also inside a word; a title or label of theirs (no sentence
// punctuation) that needs no more lines when broken only at its spaces is
// kept from breaking anywhere else (word joiners, U+2060, between the other
// characters), so it breaks after the product name rather than inside the
// word after it.
QString FXWrapText(const QFont& font, const QString& text, int width);

// rect narrowed to width on the side away from its alignment.
QRect FXNarrowed(const QRect& rect, int width, TLayout alignment);

class FXCustomControl : public QWidget, public IFXComponent {
    Q_OBJECT
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)

public:
    explicit FXCustomControl(QWidget* parent = nullptr);

    int Tag() const { return FTag; }
    void SetTag(int tag) { FTag = tag; }

    const FXSideValues& PaddingFill() const { return FPaddingFill; }
    void SetPaddingFill(const FXSideValues& padding);
    const FXSideValues& MarginsFill() const { return FMarginsFill; }
    void SetMarginsFill(const FXSideValues& margins);
    FXAlign Align() const { return FAlign; }
    void SetAlign(FXAlign align);

    // The client rectangle shrunk by the padding.
    QRect ContentRect() const;

    FXControlState InteractionState() const { return FInteractionState; }
    FXControlState PreviousInteractionState() const { return FPreviousInteractionState; }

    // Recomputes the drawing colours, repaints and, when asked, themes the children.
    void UpdateTheme(bool updateChildren) override;

protected:
    virtual void UpdateColors() {}
    // The padding changed: controls that lay out their content override this.
    virtual void PaddingChanged() { update(); }
    virtual void InteractionStateChanged() { update(); }
    void SetInteractionState(FXControlState state);
    // Whether a press on the control belongs to it. Containers and labels
    // say no: a press on them is a press on the window's background.
    virtual bool TakesPresses() const { return true; }

    bool event(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int FTag = 0;
    FXSideValues FPaddingFill;
    FXSideValues FMarginsFill;
    FXAlign FAlign = FXAlign::None;
    FXControlState FInteractionState = FXControlState::None;
    FXControlState FPreviousInteractionState = FXControlState::None;
};

// Places the aligned kit children of container inside area the way docked
// controls fill a window: top ones first (in child order), then bottom, left,
// right, and the client-filling ones in what remains; each keeps its margins.
void FXAlignChildren(QWidget* container, const QRect& area);

// The colours a control draws with: its own set resolved for the current mode
// when enabled, else the theme manager's system colours.
FXCompleteColorSet FXResolveColors(const FXCompleteColorSets& custom);
FXCompleteColorSet FXResolveColors(const FXColorSets& custom);

// The background a control sits on: the colour of the nearest kit container
// above it, else fallback. Controls fill their own background with it unless
// their own colours are enabled, so they blend into lighter option groups.
FXColor FXParentBackground(const QWidget* control, FXColor fallback);

// Draws text of the icon font centred in rect.
void FXDrawIcon(QPainter& painter, const QRectF& rect, const QString& glyphs, const QColor& color, int pixelSize = 0);

// The rounded field of the edit box and the text area: fill in a thin grey outline.
void FXPaintField(QPainter& painter, const QRect& field, FXColor fill);

// Gives the scroll bars of a scrolling area the kit's thin look in the
// current theme's colours.
void FXStyleScrollBars(QAbstractScrollArea* area);
