#pragma once
// The kit's themed window. It draws its own title bar across the top of its
// client area (caption, optional icon, close box), moves the window when that
// band is dragged, dims itself under a dialog (the smoke overlay), runs
// modally with a modal result, and re-themes itself and its children.

#include "fluent_kit/QFX.Controls.h"

#include <QPointer>
#include <QWidget>

class QEventLoop;
class FXButton;

class FXForm : public QWidget, public IFXComponent, public IFXContainer {
    Q_OBJECT
    Q_PROPERTY(int ModalResult READ ModalResult WRITE SetModalResult)

public:
    static constexpr int DefaultTitlebarHeight = 40;
    static constexpr int CloseBoxWidth = 46;

    explicit FXForm(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::Window);
    ~FXForm() override;

    // The application's main window: the first kit window made, unless set.
    static FXForm* MainForm();
    static void SetMainForm(FXForm* form);

    int TitlebarHeight() const { return FTitlebarHeight; }
    void SetTitlebarHeight(int height);
    QString TitlebarText() const { return FTitlebarText; }
    void SetTitlebarText(const QString& text);
    bool TitlebarIcon() const { return FTitlebarIcon; }
    void SetTitlebarIcon(bool show);
    bool TitlebarClose() const { return FTitlebarClose; }
    void SetTitlebarClose(bool show);
    QRect TitlebarRect() const { return QRect(0, 0, width(), FTitlebarHeight); }
    QWidget* CloseBox() const;

    FXBackgroundColor BackgroundColor() const { return FBackground; }
    void SetBackgroundColor(FXBackgroundColor background);
    const FXCompleteColorSets& CustomColors() const { return FCustomColors; }
    void SetCustomColors(const FXCompleteColorSets& colors);
    const FXCompleteColorSets& CustomTitlebarColors() const { return FCustomTitlebarColors; }
    void SetCustomTitlebarColors(const FXCompleteColorSets& colors);
    bool AllowThemeChangeAnimation() const { return FAllowThemeChangeAnimation; }
    void SetAllowThemeChangeAnimation(bool allow) { FAllowThemeChangeAnimation = allow; }

    FXColor BackgroundColorValue() const { return FBackgroundValue; }
    // The background as painted this moment (it fades after a theme change
    // when AllowThemeChangeAnimation is on).
    FXColor PaintedBackground() const { return FPaintedBackground; }
    FXColor ForegroundColorValue() const { return FForegroundValue; }
    FXColor TitlebarColorValue() const { return FTitlebarValue; }
    FXColor ContainerColor() const override { return FBackgroundValue; }

    // Pressing the mouse anywhere on the window's own background moves it.
    bool DragOnBackground() const { return FDragOnBackground; }
    void SetDragOnBackground(bool drag) { FDragOnBackground = drag; }
    // Moves the window with the mouse from a press at globalPress: the
    // window manager's move when it offers one, else by hand until release.
    void StartWindowDrag(const QPoint& globalPress);

    // The dimming overlay shown while a dialog of this window is open.
    void SetSmoke(bool on);
    bool Smoke() const;

    int ModalResult() const { return FModalResult; }
    // A non-zero result closes a modal window.
    void SetModalResult(int result);
    // Shows the window modally; returns its modal result (0 when closed otherwise).
    int ShowModal();
    bool IsModalRunning() const { return FModalLoop != nullptr; }

    void CenterOnScreen();
    void CenterOver(const QWidget* other);

    void UpdateTheme(bool updateChildren) override;

signals:
    void ThemeChange(FXThemeType change);
    // The window moved (dialogs drag their parent along).
    void Moved();

protected:
    // Whether the window may close now; the wizards override it.
    virtual bool FormCloseQuery() { return true; }

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    FXButton* FindDialogButton(bool defaultButton) const;
    void FadeBackground(FXColor from);
    void PlaceTitlebarParts();

    int FTitlebarHeight = DefaultTitlebarHeight;
    QString FTitlebarText;
    bool FTitlebarIcon = false;
    bool FTitlebarClose = true;
    FXBackgroundColor FBackground = FXBackgroundColor::Background;
    FXCompleteColorSets FCustomColors;
    FXCompleteColorSets FCustomTitlebarColors;
    bool FAllowThemeChangeAnimation = false;
    FXColor FBackgroundValue = FXPalette::LightBackground;
    FXColor FPaintedBackground = FXPalette::LightBackground;
    FXColor FForegroundValue = FXPalette::LightForeground;
    FXColor FTitlebarValue = FXPalette::LightBackground;
    FXColor FTitlebarTextValue = FXPalette::LightForeground;
    bool FDragOnBackground = false;
    bool FDragging = false;
    QPoint FDragOffset;
    QWidget* FCloseBox = nullptr;
    QWidget* FSmoke = nullptr;
    int FModalResult = 0;
    QEventLoop* FModalLoop = nullptr;
};

// The active window when it is visible, else none.
QWidget* FXActiveVisibleWindow();
