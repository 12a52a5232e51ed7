#pragma once
// Shows one or more glyphs of the icon font (page headers, the large icons of
// the installing and success pages). Transparent, so two views can be laid
// over each other to combine glyphs.

#include "fluent_kit/QFX.Controls.h"

class FXIconView : public FXCustomControl {
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)

public:
    explicit FXIconView(QWidget* parent = nullptr);

    QString Text() const { return FText; }
    void SetText(const QString& glyphs);
    void SetGlyph(char32_t codePoint);
    // Pixel size of the glyphs; 0 fits them to the control.
    int IconSize() const { return FIconSize; }
    void SetIconSize(int size);
    bool UseAccentColor() const { return FUseAccentColor; }
    void SetUseAccentColor(bool use);
    TLayout LayoutHorizontal() const { return FHorzLayout; }
    void SetLayoutHorizontal(TLayout layout);
    TLayout LayoutVertical() const { return FVertLayout; }
    void SetLayoutVertical(TLayout layout);
    const FXColorSets& CustomColors() const { return FCustomColors; }
    void SetCustomColors(const FXColorSets& colors);

    FXColor IconColor() const;
    // Where the glyphs are drawn.
    QRect GlyphRect() const;

protected:
    bool TakesPresses() const override { return false; }
    void UpdateColors() override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString FText;
    int FIconSize = 0;
    bool FUseAccentColor = false;
    TLayout FHorzLayout = TLayout::Center;
    TLayout FVertLayout = TLayout::Center;
    FXColorSets FCustomColors;
    FXCompleteColorSet FDrawColors;
};
