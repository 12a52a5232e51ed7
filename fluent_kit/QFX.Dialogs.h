#pragma once
// The kit's message dialogs: a small modal kit window over the calling
// window with a bold title, a word-wrapped text, an optional standard icon
// and a row of buttons. FXModalDialog takes a set of standard buttons and
// gives back the modal result of the pressed one; FXIconDialog takes free
// buttons and an icon and gives back the pressed button's index.

#include "fluent_kit/QFX.Controls.h"

#include <QFont>
#include <QList>
#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <initializer_list>

class FXForm;
class FXButton;

enum class FXDialogKind : std::uint8_t { None, Information, Error, Question, Success, Warning, Star };
enum class FXDialogFlag : std::uint8_t {
    ParentCenter,
    ParentSmoke,
    AllowMove,
    MoveParent,
    ScreenCenter,
    GetParentActive,
    GetParentMain
};

// A small set of enumeration members, stored as bits by ordinal.
template <typename E>
class FXSet {
public:
    constexpr FXSet() = default;
    constexpr FXSet(std::initializer_list<E> members)
    {
        for (E m : members)
            FBits |= bit(m);
    }
    static constexpr FXSet FromBits(std::uint32_t bits)
    {
        FXSet set;
        set.FBits = bits;
        return set;
    }
    constexpr std::uint32_t Bits() const { return FBits; }
    constexpr bool Has(E m) const { return (FBits & bit(m)) != 0; }
    constexpr bool Empty() const { return FBits == 0; }
    constexpr void Include(E m) { FBits |= bit(m); }
    constexpr void Exclude(E m) { FBits &= ~bit(m); }
    constexpr bool operator==(const FXSet&) const = default;

private:
    static constexpr std::uint32_t bit(E m) { return std::uint32_t(1) << unsigned(m); }
    std::uint32_t FBits = 0;
};

using FXDialogFlags = FXSet<FXDialogFlag>;

// The standard buttons of a message dialog, by ordinal.
enum class FXMsgButton : std::uint8_t { Yes, No, OK, Cancel, Abort, Retry, Ignore, All, NoToAll, YesToAll, Help, Close };
using FXMsgButtons = FXSet<FXMsgButton>;

namespace FXModalResult {
constexpr int None = 0;
constexpr int OK = 1;
constexpr int Cancel = 2;
constexpr int Abort = 3;
constexpr int Retry = 4;
constexpr int Ignore = 5;
constexpr int Yes = 6;
constexpr int No = 7;
constexpr int Close = 8;
constexpr int Help = 9;
constexpr int All = 12;
constexpr int NoToAll = 13;
constexpr int YesToAll = 14;
} // namespace FXModalResult

// The modal result a standard button gives.
int FXModalResultOf(FXMsgButton button);

// Captions of the standard buttons, indexed by FXMsgButton.
using TButtonLabelsArray = std::array<QString, 12>;
// The process's caption table; the programs replace it with translated texts at start-up.
TButtonLabelsArray& DefaultButtonLabels();

struct FXDialogButtonInfo {
    QString Text;
    QString FontIcon; // glyphs of the icon font, may be empty
    bool Highlight = false;
    int Tag = 0;
};

class FXBaseDialog {
public:
    FXBaseDialog();
    virtual ~FXBaseDialog();
    FXBaseDialog(const FXBaseDialog&) = delete;
    FXBaseDialog& operator=(const FXBaseDialog&) = delete;

    QString TitlebarText() const { return FFormCaption; }
    void SetTitlebarText(const QString& text) { FFormCaption = text; }
    bool TitlebarIcon() const { return FTitlebarIcon; }
    void SetTitlebarIcon(bool show) { FTitlebarIcon = show; }
    bool TitlebarClose() const { return FTitlebarClose; }
    void SetTitlebarClose(bool show) { FTitlebarClose = show; }
    QWidget* Parent() const { return FParent; }
    void SetParent(QWidget* parent) { FParent = parent; }
    FXDialogFlags Flags() const { return FFlags; }
    void SetFlags(FXDialogFlags flags) { FFlags = flags; }
    QPoint ContentPadding() const { return FContentPadding; }
    void SetContentPadding(const QPoint& padding) { FContentPadding = padding; }

    static constexpr int TitlebarHeight = 35;

    // The window while the dialog is shown (none otherwise), and where its parts sit.
    FXForm* Window() const { return FWindow; }
    QWidget* ActualParent() const { return FActualParent; }
    QRect ClientRect() const { return FClientRect; }
    QRect ContentRect() const { return FContentRect; }

    // The size of the contents, from the buttons, title and text.
    virtual QSize ContentSize();

protected:
    // The whole show sequence.
    virtual void Run();
    virtual void ResolveParent();
    virtual void BuildWindow();
    virtual void ShowModalWindow();
    virtual void AfterShow() {}
    virtual void DestroyWindow();
    // Puts the parts into the window; the part of the contents not yet filled shrinks.
    virtual void Fill() {}

    QRect FContentFree;

private:
    void FollowParent();

    QString FFormCaption;
    bool FTitlebarIcon = false;
    bool FTitlebarClose = false;
    QPointer<QWidget> FParent;
    FXDialogFlags FFlags{FXDialogFlag::ParentCenter, FXDialogFlag::ParentSmoke, FXDialogFlag::MoveParent,
                         FXDialogFlag::GetParentActive};
    QPoint FContentPadding{20, 5};
    FXForm* FWindow = nullptr;
    QPointer<QWidget> FActualParent;
    QRect FClientRect;
    QRect FContentRect;
    bool FSmoked = false;
    bool FCentering = false;
};

class FXButtonedDialog : public FXBaseDialog {
public:
    int AddButton(const QString& text, const QString& fontIcon = QString(), bool highlighted = false, int tag = 0);
    void RemoveButton(int index);
    void ClearButtons();
    int ButtonCount() const { return int(FButtons.size()); }
    const FXDialogButtonInfo& ButtonInfo(int index) const { return FButtons[index]; }
    int ButtonDefault() const { return FButtonDefault; }
    void SetButtonDefault(int index) { FButtonDefault = index; }
    int ButtonCancel() const { return FButtonCancel; }
    void SetButtonCancel(int index) { FButtonCancel = index; }
    int ButtonSpacing() const { return FButtonSpacing; }
    void SetButtonSpacing(int spacing) { FButtonSpacing = spacing; }
    int ButtonWidth() const { return FButtonWidth; }
    void SetButtonWidth(int width) { FButtonWidth = width; }
    int ButtonHeight() const { return FButtonHeight; }
    void SetButtonHeight(int height) { FButtonHeight = height; }
    TLayout ButtonAlignment() const { return FButtonAlignment; }
    void SetButtonAlignment(TLayout alignment) { FButtonAlignment = alignment; }
    bool ButtonDynamicSizing() const { return FButtonDynamicSizing; }
    void SetButtonDynamicSizing(bool on) { FButtonDynamicSizing = on; }

    // Index of the pressed button, -1 when none was pressed.
    int ClickedButton() const { return FClickedButton; }
    int ClickedButtonTag() const { return FClickedButtonTag; }
    // The buttons of the shown window, in the order of AddButton.
    const QList<FXButton*>& ButtonControls() const { return FButtonControls; }

    QSize ContentSize() override;
    // Width and height of the title, text (and icon) block, starting from width.
    virtual QSize HeaderSize(int width) { return {width, 0}; }
    // The width the button row needs.
    int ButtonsWidth() const;

protected:
    virtual void ButtonPressed(int index);
    void Run() override;
    void Fill() override;
    void DestroyWindow() override;

    QList<FXDialogButtonInfo> FButtons;

private:
    int OwnButtonWidth(const FXDialogButtonInfo& info) const;

    int FButtonDefault = -1;
    int FButtonCancel = -1;
    int FButtonSpacing = 10;
    int FButtonWidth = 110;
    int FButtonHeight = 35;
    TLayout FButtonAlignment = TLayout::Ending;
    bool FButtonDynamicSizing = false;
    QList<FXButton*> FButtonControls;
    int FClickedButton = -1;
    int FClickedButtonTag = 0;
};

class FXHeaderedDialog : public FXButtonedDialog {
public:
    FXHeaderedDialog();

    QString Title() const { return FTitle; }
    void SetTitle(const QString& title) { FTitle = title; }
    QString Text() const { return FText; }
    void SetText(const QString& text) { FText = text; }
    QFont TitleFont() const { return FTitleFont; }
    void SetTitleFont(const QFont& font) { FTitleFont = font; }
    QFont TextFont() const { return FTextFont; }
    void SetTextFont(const QFont& font) { FTextFont = font; }

    static constexpr int MaxWidth = 1000;

    QSize HeaderSize(int width) override;

protected:
    void Fill() override;
    // Room kept free at the left of the title and text.
    virtual int HeaderInset() const;

private:
    QString FTitle;
    QString FText;
    QFont FTitleFont;
    QFont FTextFont;
};

class FXModalDialog : public FXHeaderedDialog {
public:
    FXModalDialog();

    FXMsgButtons Buttons() const { return FButtonSet; }
    void SetButtons(FXMsgButtons buttons) { FButtonSet = buttons; }
    const TButtonLabelsArray& ButtonLabels() const { return FButtonLabels; }
    void SetButtonLabels(const TButtonLabelsArray& labels) { FButtonLabels = labels; }
    FXMsgButtons ButtonsHighlighted() const { return FButtonsHighlighted; }
    void SetButtonsHighlighted(FXMsgButtons buttons) { FButtonsHighlighted = buttons; }

    // The buttons drawn in the accent style for the current button set.
    FXMsgButtons EffectiveHighlighted() const;

    // Shows the dialog; the modal result of the pressed button, 0 when closed otherwise.
    int Execute();

private:
    FXMsgButtons FButtonSet{FXMsgButton::OK};
    TButtonLabelsArray FButtonLabels;
    FXMsgButtons FButtonsHighlighted;
};

class FXIconDialog : public FXHeaderedDialog {
public:
    FXDialogKind Kind() const { return FKind; }
    void SetKind(FXDialogKind kind) { FKind = kind; }
    int IconSize() const { return FIconSize; }
    void SetIconSize(int size) { FIconSize = size; }

    QSize HeaderSize(int width) override;

    // Shows the dialog; the index of the pressed button, -1 when closed otherwise.
    int Execute();

protected:
    void Fill() override;
    int HeaderInset() const override;

private:
    FXDialogKind FKind = FXDialogKind::Information;
    int FIconSize = 50;
};

// A message dialog with title, text and a button set, over the main window
// when that is visible; returns the modal result (OK 1, Cancel 2, Yes 6, No 7, ...).
int FXShowMessageDialog(const QString& title, const QString& text, FXMsgButtons buttons);
