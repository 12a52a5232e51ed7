/*
 * Provides the abstract base of a clickable control with a caption: layout, input and colours are
 * handled here, while a derived class supplies PaintIcon and ClickAction. Setters store a value
 * and refresh what depends on it, and the rectangle and colour getters return the cached results.
 * A derived class can paint its icon from IconRect() and IconColor() without repeating the layout.
 */
#pragma once
// What the check box and the radio button share: caption and icon layout,
// colours (the icon follows the accent per interaction state), the optional
// picture, the read-only flag and the hand pointer over the icon.

#include "fluent_kit/QFX.Controls.h"

class FXSelectControl : public FXCustomControl {
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)

public:
    explicit FXSelectControl(const QString& text, QWidget* parent = nullptr);

    QString Text() const { return FText; }
    void SetText(const QString& text);
    double IconScale() const { return FIconScale; }
    void SetIconScale(double scale);
    int TextSpacing() const { return FTextSpacing; }
    void SetTextSpacing(int spacing);
    const FXColorSets& CustomColors() const { return FCustomColors; }
    void SetCustomColors(const FXColorSets& colors);
    bool AutomaticCursorPointer() const { return FAutomaticMouseCursor; }
    // Nothing is refreshed here; the flag is read at the next mouse move.
    void SetAutomaticCursorPointer(bool automatic) { FAutomaticMouseCursor = automatic; }
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool wrap);
    const FXIconSelect& Image() const { return FImage; }
    void SetImage(const FXIconSelect& image);
    double ImageScale() const { return FImageScale; }
    void SetImageScale(double scale);
    FXDrawLayout Layout() const { return FLayout; }
    void SetLayout(FXDrawLayout layout);
    bool ReadOnly() const { return FReadOnly; }
    // Read at the moment of a click, so it needs no repaint and does not silence OnClick.
    void SetReadOnly(bool readOnly) { FReadOnly = readOnly; }

    const FXCompleteColorSet& DrawColors() const { return FDrawColors; }
    const FXSingleColorStateSet& IconColors() const { return FIconAccentColors; }
    // Looked up by the current interaction state on each call, so fetch it while painting instead
    // of storing it.
    FXColor IconColor() const { return FIconAccentColors.GetColor(InteractionState()); }
    FXColor TextColor() const;
    // Empty until UpdateRects has run for the first time.
    QRect IconRect() const { return FIconRect; }
    QRect TextRect() const { return FTextRect; }
    QRect ImageRect() const { return FImageRect; }
    // The flags the caption is drawn with in TextRect.
    int TextDrawFlags() const;

signals:
    void OnClick();

protected:
    // After the standard click, unless read-only or disabled.
    virtual void ClickAction() = 0;
    virtual bool ClickKey(int key) const { return key == Qt::Key_Space; }
    // Called last in paintEvent, on top of caption and picture, with antialiasing, the text pen
    // and the font already set on the painter.
    virtual void PaintIcon(QPainter& painter) = 0;

    void UpdateColors() override;
    void PaddingChanged() override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    void UpdateRects();
    void DoClick();

private:
    // FDrawRect is the content rectangle the other three are cut from; UpdateRects refills them
    // together.
    QRect FDrawRect, FIconRect, FTextRect, FImageRect;
    // A multiple of the font height, as is FImageScale.
    double FIconScale = 0.5;
    int FTextSpacing = 6;
    FXColorSets FCustomColors;
    FXSingleColorStateSet FIconAccentColors;
    QString FText;
    bool FAutomaticMouseCursor = false;
    FXCompleteColorSet FDrawColors;
    bool FWordWrap = true;
    FXIconSelect FImage;
    double FImageScale = 1.5;
    FXDrawLayout FLayout = FXDrawLayout::Left;
    // Follows from FLayout in UpdateRects: centred for Top and Bottom, otherwise at the beginning.
    TLayout FTextLayout = TLayout::Beginning;
    bool FReadOnly = false;
};
