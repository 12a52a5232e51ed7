#pragma once
// The kit's multi-line text area (the licence text, the package sheet):
// word-wrapped, read-only by default, on a rounded interior field with thin
// themed scroll bars.

#include "fluent_kit/QFX.Controls.h"

class QPlainTextEdit;

class FXMemo : public FXCustomControl {
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)

public:
    explicit FXMemo(QWidget* parent = nullptr);

    QString Text() const;
    void SetText(const QString& text);
    void Clear();
    void AddLine(const QString& line);
    bool ReadOnly() const;
    void SetReadOnly(bool readOnly);
    const FXColorSets& CustomColors() const { return FCustomColors; }
    void SetCustomColors(const FXColorSets& colors);

    QPlainTextEdit* Editor() const { return FEditor; }
    const FXCompleteColorSet& DrawColors() const { return FDrawColors; }

protected:
    void UpdateColors() override;
    void PaddingChanged() override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void PlaceEditor();

    QPlainTextEdit* FEditor = nullptr;
    FXColorSets FCustomColors{true};
    FXCompleteColorSet FDrawColors;
    FXColor FOuterColor = FXPalette::LightBackground;
};
