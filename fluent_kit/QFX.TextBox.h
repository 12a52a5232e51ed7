#pragma once
// The kit's themed text label: titles, explanations, stage labels and the
// error-code line of the wizards. With AutoSize it fits itself to its text
// and keeps the edge its layout anchors it to.

#include "fluent_kit/QFX.Controls.h"

class FXTextBox : public FXCustomControl {
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)

public:
    explicit FXTextBox(QWidget* parent = nullptr);

    const FXColorSets& CustomColors() const { return FCustomColors; }
    void SetCustomColors(const FXColorSets& colors);
    bool UseAccentAsForeground() const { return FUseAccentAsForeground; }
    void SetUseAccentAsForeground(bool use);
    QString Text() const { return FText; }
    void SetText(const QString& text);
    TLayout LayoutVertical() const { return FVertLayout; }
    void SetLayoutVertical(TLayout layout);
    TLayout LayoutHorizontal() const { return FHorzLayout; }
    void SetLayoutHorizontal(TLayout layout);
    int InnerMargin() const { return FInnerMargin; }
    void SetInnerMargin(int margin);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool autoSize);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool wrap);
    bool ShowAccelChar() const { return FShowAccelChar; }
    void SetShowAccelChar(bool show);
    bool Elipsis() const { return FElipsis; }
    void SetElipsis(bool elipsis);
    QPoint DrawOffset() const { return FDrawOffset; }
    void SetDrawOffset(const QPoint& offset);

    const FXCompleteColorSet& DrawColors() const { return FDrawColors; }
    FXColor TextColor() const;
    int TextFlags() const;
    // Where the text is drawn: the content rectangle inside the inner margin,
    // for wrapped text narrowed where that keeps a single character from
    // standing alone on the last line without needing another line.
    QRect DrawRect() const;
    // The text as drawn: wrapped Chinese and Japanese kept from breaking
    // inside words where breaking at its spaces suffices.
    QString DrawnText() const { return FDrawnText; }

    // Fits the bounds to the text (when AutoSize is on).
    void DoAutoSize();

protected:
    bool TakesPresses() const override { return false; }
    void UpdateColors() override;
    void PaddingChanged() override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QRect TextRect() const;
    void TextChanged();
    void UpdateWrapping();

    FXColorSets FCustomColors;
    FXCompleteColorSet FDrawColors;
    bool FUseAccentAsForeground = false;
    QString FText = QStringLiteral("Hello World");
    TLayout FVertLayout = TLayout::Center;
    TLayout FHorzLayout = TLayout::Beginning;
    int FInnerMargin = 0;
    bool FAutoSize = true;
    bool FWordWrap = false;
    bool FShowAccelChar = false;
    bool FElipsis = false;
    QPoint FDrawOffset;
    QString FDrawnText = FText;
    int FWrapWidth = 0; // what wrapped text is laid out in, 0 for the whole text rectangle
    bool FSizing = false;
};
