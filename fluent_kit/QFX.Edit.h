#pragma once
// The kit's one-line edit box (the install-folder field): a rounded field in
// the interior colour whose bottom line turns to the accent while it has the
// keyboard focus.

#include "fluent_kit/QFX.Controls.h"

class QLineEdit;

class FXEdit : public FXCustomControl {
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText NOTIFY OnChange)

public:
    explicit FXEdit(QWidget* parent = nullptr);

    QString Text() const;
    void SetText(const QString& text);
    bool ReadOnly() const;
    void SetReadOnly(bool readOnly);
    QString TextHint() const;
    void SetTextHint(const QString& hint);
    const FXColorSets& CustomColors() const { return FCustomColors; }
    void SetCustomColors(const FXColorSets& colors);

    QLineEdit* Editor() const { return FEditor; }
    const FXCompleteColorSet& DrawColors() const { return FDrawColors; }
    FXColor FieldColor() const;

signals:
    void OnChange(const QString& text);

protected:
    void UpdateColors() override;
    void PaddingChanged() override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PlaceEditor();

    QLineEdit* FEditor = nullptr;
    FXColorSets FCustomColors{true};
    FXCompleteColorSet FDrawColors;
    FXColor FOuterColor = FXPalette::LightBackground;
};
