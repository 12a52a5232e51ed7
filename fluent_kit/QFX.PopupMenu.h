#pragma once
// The kit's pop-up menu (the language menu): a themed window of items, each
// with an optional check mark, opened at a screen point and closed by a
// choice, a click elsewhere or Escape.

#include "fluent_kit/QFX.ThemeManager.h"

#include <QLocale>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QTimer;

class FXPopupItem : public QObject {
    Q_OBJECT

public:
    explicit FXPopupItem(const QString& text, QObject* parent = nullptr);

    QString Text() const { return FText; }
    void SetText(const QString& text) { FText = text; }
    bool Checked() const { return FChecked; }
    void SetChecked(bool checked) { FChecked = checked; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool enabled) { FEnabled = enabled; }
    int Tag() const { return FTag; }
    void SetTag(int tag) { FTag = tag; }
    // The language the text is written in, the program's unless set: a
    // language menu names each language in its own words and letters.
    const QLocale& Language() const { return FLanguage; }
    void SetLanguage(const QLocale& language) { FLanguage = language; }

signals:
    void OnClick(FXPopupItem* item);

private:
    QString FText;
    bool FChecked = false;
    bool FEnabled = true;
    int FTag = 0;
    QLocale FLanguage;
};

class FXPopupMenu : public QWidget, public IFXComponent {
    Q_OBJECT

public:
    static constexpr int ItemHeight = 34;
    static constexpr int CheckColumn = 36;

    explicit FXPopupMenu(QWidget* parent = nullptr);

    FXPopupItem* AddItem(const QString& text, bool checked = false);
    void Clear();
    int ItemCount() const { return int(FItems.size()); }
    FXPopupItem* Item(int i) const;

    int MinimumWidth() const { return FMinimumWidth; }
    void SetMinimumWidth(int width) { FMinimumWidth = width; }
    FXAnimateSelection AnimationStyle() const { return FAnimationStyle; }
    void SetAnimationStyle(FXAnimateSelection style) { FAnimationStyle = style; }
    bool FlatMenu() const { return FFlatMenu; }
    void SetFlatMenu(bool flat) { FFlatMenu = flat; }
    bool EnableRadius() const { return FEnableRadius; }
    void SetEnableRadius(bool on) { FEnableRadius = on; }
    bool EnableBorder() const { return FEnableBorder; }
    void SetEnableBorder(bool on) { FEnableBorder = on; }

    // Fires OnBeforePopup (the owner fills the menu then), sizes the menu and shows it at point.
    void Popup(const QPoint& screenPoint);
    // Chooses item i as if clicked: closes the menu, then fires the item's and the menu's events.
    void Choose(int i);
    int HotItem() const { return FHotItem; }
    QRect ItemRect(int i) const;
    // The menu's font in the language of item i.
    QFont ItemFont(int i) const;

    void UpdateTheme(bool updateChildren) override;

signals:
    void OnBeforePopup();
    void OnItemClick(FXPopupItem* item);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QSize ContentSize() const;
    int ItemAt(const QPoint& point) const;
    void MoveHot(int direction);
    void RevealStep();

    std::vector<std::unique_ptr<FXPopupItem>> FItems;
    int FMinimumWidth = 0;
    FXAnimateSelection FAnimationStyle = FXAnimateSelection::Opacity;
    bool FFlatMenu = false;
    bool FEnableRadius = true;
    bool FEnableBorder = true;
    int FHotItem = -1;
    QTimer* FReveal = nullptr;
    int FRevealStep = 0;
    QSize FFullSize;
};
