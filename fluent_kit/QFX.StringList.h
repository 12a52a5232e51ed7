#pragma once
// The kit's list of short texts (the running programs): each item in a
// rounded cell of fixed width, cells flowing in rows and wrapping to the next
// row, the item under the mouse highlighted.

#include "fluent_kit/QFX.Controls.h"

#include <QStringList>

class FXStringList : public FXCustomControl {
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)

public:
    explicit FXStringList(QWidget* parent = nullptr);

    QStringList Items() const { return FItems; }
    void SetItems(const QStringList& items);
    // The items one per line.
    QString Text() const { return FItems.join(QLatin1Char('\n')); }
    void SetText(const QString& text);
    void Clear() { SetItems({}); }
    int ItemWidth() const { return FItemWidth; }
    void SetItemWidth(int width);
    int Spacing() const { return FSpacing; }
    void SetSpacing(int spacing);
    const FXColorSets& CustomColors() const { return FCustomColors; }
    void SetCustomColors(const FXColorSets& colors);

    // The cell of item i (empty when there is no such item).
    QRect ItemRect(int i) const;
    int ItemAt(const QPoint& point) const;
    int ItemHeight() const;
    const FXCompleteColorSet& DrawColors() const { return FDrawColors; }
    FXColor CellColor(int i) const;

protected:
    void UpdateColors() override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QStringList FItems;
    int FItemWidth = 150;
    int FSpacing = 8;
    int FHotItem = -1;
    FXColorSets FCustomColors;
    FXCompleteColorSet FDrawColors;
};
