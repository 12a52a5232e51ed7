/*
 * Fills one fixed-size window with sample controls at absolute positions, without any Qt layout
 * for the page itself. The constructor sets up the theme switch and then runs five builders, which
 * share three columns. Each builder walks down its column with its own short-lived cursor, so a
 * block that sits below another builder's block starts from a hand-computed offset and must be
 * moved when the block above it changes height. Apart from the theme switch, the language menu and
 * the two dialog buttons, the samples have no handlers connected here.
 */
#include "fluent_kit/gallery/GalleryWindow.h"

#include "fluent_kit/QFX.Button.h"
#include "fluent_kit/QFX.Checkbox.h"
#include "fluent_kit/QFX.Dialogs.h"
#include "fluent_kit/QFX.Edit.h"
#include "fluent_kit/QFX.IconView.h"
#include "fluent_kit/QFX.Layouts.h"
#include "fluent_kit/QFX.Memo.h"
#include "fluent_kit/QFX.PopupMenu.h"
#include "fluent_kit/QFX.Progress.h"
#include "fluent_kit/QFX.RadioButton.h"
#include "fluent_kit/QFX.ScrollBox.h"
#include "fluent_kit/QFX.StringList.h"
#include "fluent_kit/QFX.TextBox.h"

namespace FluentGallery {

namespace {

// Columns start at 20, 340 and 660, so this width leaves gaps of 20 between them, and the last one
// ends at 960 in a window 980 wide.
constexpr int ColumnWidth = 300;
// The first free y below the title strip; the theme switch there ends at 2 + 36 = 38.
constexpr int Top = 56;

// Stacks controls down a column.
class Column {
public:
    // The cursor owns nothing: the controls belong to the parent widget and outlive it, so a
    // builder can keep it as a local.
    Column(QWidget* parent, int left)
        : FParent(parent)
        , FLeft(left)
    {
    }

    // T needs a constructor that takes just the parent widget. The gap is added after the control,
    // so Y() is already where the next one goes: a check box of height 30 at 84 leaves the cursor
    // at 84 + 30 + 8 = 122.
    template <typename T>
    T* Add(int height, int width = ColumnWidth, int gap = 8)
    {
        auto* control = new T(FParent);
        control->setGeometry(FLeft, FTop, width, height);
        FTop += height + gap;
        return control;
    }

    // Uses a gap of 4 so the heading stays close to its block; in all it moves the cursor by 28,
    // from 56 to 84 at the head of a column.
    FXTextBox* Heading(const QString& text)
    {
        auto* heading = Add<FXTextBox>(24, ColumnWidth, 4);
        heading->setFont(FXThemeManager::Font(QStringLiteral("Segoe UI Semibold"), 12));
        heading->SetText(text);
        return heading;
    }

    int Left() const { return FLeft; }
    int Y() const { return FTop; }
    void Skip(int pixels) { FTop += pixels; }

private:
    QWidget* FParent;
    int FLeft;
    int FTop = Top;
};

// Places a button of the standard height 35, which takes 43 pixels of the column with its gap. The
// result is returned for further settings and can be ignored, since the column's parent owns the
// button.
FXButton* button(Column& column, const QString& text, FXButtonKind kind, int width = ColumnWidth)
{
    auto* b = column.Add<FXButton>(35, width);
    b->SetText(text);
    b->SetButtonKind(kind);
    return b;
}

} // namespace

GalleryWindow::GalleryWindow(QWidget* parent)
    : FXForm(parent)
{
    setWindowTitle(QStringLiteral("Fluent Gallery"));
    SetTitlebarText(QStringLiteral("Fluent Gallery"));
    // Nothing here is repositioned on a resize, so the size is fixed. It also has to come before
    // the switch is placed, because that reads width().
    setFixedSize(980, 700);

    FDarkSwitch = new FXButton(this);
    // Ends 10 pixels short of the room kept for the close box: it starts 150 to the left of that
    // and is 140 wide.
    FDarkSwitch->setGeometry(width() - CloseBoxWidth - 150, 2, 140, 36);
    FDarkSwitch->SetButtonKind(FXButtonKind::FlatToggle);
    FDarkSwitch->SetText(QStringLiteral("Dark theme"));
    FDarkSwitch->SetImage(FXIconSelect::Glyph(0xE946));
    // Set before the handler is connected, so showing the current theme cannot itself force a
    // mode.
    FDarkSwitch->SetChecked(ThemeManager()->DarkTheme());
    connect(FDarkSwitch, &FXButton::OnCheck, this, [this] {
        // Either position forces a theme; the switch offers no way back to Auto.
        ThemeManager()->SetDarkThemeMode(FDarkSwitch->Checked() ? FXDarkSetting::ForceDark : FXDarkSetting::ForceLight);
    });

    // The builders can run in any order without moving a control, but Qt takes the default tab
    // order from the order of creation.
    BuildButtons(this);
    BuildSelection(this);
    BuildProgress(this);
    BuildTexts(this);
    BuildLists(this);
}

void GalleryWindow::BuildButtons(QWidget* page)
{
    Column c(page, 20);
    c.Heading(QStringLiteral("Buttons"));
    button(c, QStringLiteral("Normal"), FXButtonKind::Normal);
    auto* next = button(c, QStringLiteral("Next"), FXButtonKind::Accent);
    next->SetImage(FXIconSelect::Glyph(0xE101));
    auto* toggle = button(c, QStringLiteral("Toggle (checked)"), FXButtonKind::Toggle);
    toggle->SetChecked(true);
    button(c, QStringLiteral("Flat toggle"), FXButtonKind::FlatToggle);

    FLanguages = new FXPopupMenu(this);
    // The menu is refilled before each opening; without the Clear the five names would be added
    // again every time. Only "English" gets the flag true.
    connect(FLanguages, &FXPopupMenu::OnBeforePopup, this, [this] {
        FLanguages->Clear();
        for (const QString& name : {QStringLiteral("Deutsch"), QStringLiteral("English"), QStringLiteral("Română"),
                                    QStringLiteral("日本語"), QStringLiteral("中文")})
            FLanguages->AddItem(name, name == QLatin1String("English"));
    });
    // Narrow and without text, as it shows only its image.
    auto* language = button(c, QString(), FXButtonKind::Dropdown, 70);
    language->SetImage(FXIconSelect::Glyph(0xF2B7));
    language->SetDropDown(FLanguages);

    auto* link = button(c, QStringLiteral("A link button"), FXButtonKind::Link);
    link->SetLayoutHorizontal(TLayout::Beginning);
    button(c, QStringLiteral("Flat"), FXButtonKind::Flat);
    auto* disabled = button(c, QStringLiteral("Disabled accent"), FXButtonKind::Accent);
    disabled->setEnabled(false);

    auto* copy = button(c, QStringLiteral("Copy"), FXButtonKind::Normal);
    copy->SetImage(FXIconSelect::Glyph(0xE16F));
    copy->SetStateText(QStringLiteral("Copied!"));
    copy->SetStateImage(FXIconSelect::Glyph(0xE73E));
    copy->SetAutoStateToggle(true);

    auto* underline = button(c, QStringLiteral("Underline detail"), FXButtonKind::Normal);
    underline->SetDetail(FXDetailType::Underline);
    auto* pill = button(c, QStringLiteral("Accent pill"), FXButtonKind::Flat);
    pill->SetLeftAccentPill(true);
    pill->SetLayoutHorizontal(TLayout::Beginning);

    // Added directly because the helper fixes the height at 35, while this one is 100 tall to hold
    // an enlarged image above its text.
    auto* kind = c.Add<FXButton>(100, 145);
    kind->SetButtonKind(FXButtonKind::Toggle);
    kind->SetText(QStringLiteral("For all users"));
    kind->SetImage(FXIconSelect::Glyph(0xE977));
    kind->SetImageLayout(FXDrawLayout::Top);
    kind->SetImageScale(2);
}

void GalleryWindow::BuildSelection(QWidget* page)
{
    Column c(page, 340);
    c.Heading(QStringLiteral("Check boxes and radio buttons"));
    c.Add<FXCheckBox>(30)->SetText(QStringLiteral("Create a desktop shortcut"));
    auto* checked = c.Add<FXCheckBox>(30);
    checked->SetText(QStringLiteral("Create a Start-menu entry"));
    checked->SetState(FXCheckBoxState::Checked);
    auto* grayed = c.Add<FXCheckBox>(30);
    grayed->SetText(QStringLiteral("Three states (grayed)"));
    grayed->SetAllowGrayed(true);
    grayed->SetState(FXCheckBoxState::Grayed);
    auto* disabled = c.Add<FXCheckBox>(30);
    disabled->SetText(QStringLiteral("Disabled"));
    disabled->SetState(FXCheckBoxState::Checked);
    disabled->setEnabled(false);

    auto* group = c.Add<FXLayout>(70);
    group->SetBackgroundColor(FXBackgroundColor::Content);
    // Children of the group, so their positions count from its corner: the second ends at 35 + 30
    // = 65, inside the height of 70.
    auto* agree = new FXRadioButton(group);
    agree->setGeometry(10, 5, 280, 30);
    agree->SetText(QStringLiteral("I accept the agreement"));
    agree->SetChecked(true);
    auto* disagree = new FXRadioButton(group);
    disagree->setGeometry(10, 35, 280, 30);
    disagree->SetText(QStringLiteral("I do not accept the agreement"));
}

void GalleryWindow::BuildProgress(QWidget* page)
{
    Column c(page, 340);
    // Comes to 28 + 190 + 80 = 298, which puts the heading at 56 + 298 = 354. The radio group of
    // the same column ends at 306, so added rows there need a larger skip.
    c.Skip(Top + 28 + 5 * 38 + 80 - Top);
    c.Heading(QStringLiteral("Progress"));
    c.Add<FXProgress>(20)->SetValue(60);
    auto* paused = c.Add<FXProgress>(20);
    paused->SetValue(40);
    paused->SetProgressKind(FXProgressKind::Paused);
    auto* error = c.Add<FXProgress>(20);
    error->SetValue(80);
    error->SetProgressKind(FXProgressKind::Error);
    // The only bar here that is given no value.
    c.Add<FXProgress>(20)->SetProgressKind(FXProgressKind::Intermediate);

    c.Skip(6);
    c.Heading(QStringLiteral("Icons"));
    const char32_t glyphs[] = {0xE946, 0xE97C, 0xF259, 0xE8A6, 0xE118, 0xEA39, 0xE107, 0xF0E3, 0xE74E};
    int x = c.Left();
    // The icons are placed by hand from this point and do not advance the cursor, so anything
    // added through it afterwards would land on top of them.
    const int y = c.Y();
    for (char32_t glyph : glyphs) {
        auto* view = new FXIconView(page);
        view->setGeometry(x, y, 30, 30);
        view->SetGlyph(glyph);
        // A step of 34 leaves 4 pixels between icons; the ninth starts at 340 + 8 * 34 = 612 and
        // ends at 642, short of the next column at 660.
        x += 34;
    }
    // A success mark made of two views laid over each other.
    for (char32_t glyph : {char32_t(0xEA3A), char32_t(0xE73E)}) {
        auto* view = new FXIconView(page);
        // Both views get the same rectangle, 8 pixels below the icon row. Qt stacks later siblings
        // on top, so the order of the two glyphs decides which one is in front.
        view->setGeometry(c.Left(), y + 38, 60, 60);
        view->SetGlyph(glyph);
        view->SetUseAccentColor(true);
    }
}

void GalleryWindow::BuildTexts(QWidget* page)
{
    Column c(page, 660);
    c.Heading(QStringLiteral("Texts"));
    // Docked to the top of a panel, the texts keep its width and fit their height.
    auto* panel = c.Add<FXLayout>(120);
    FXSideValues padding;
    padding.Around = 8;
    panel->SetPaddingFill(padding);
    panel->SetBackgroundColor(FXBackgroundColor::Content);
    auto* title = new FXTextBox(panel);
    title->setFont(FXThemeManager::Font(QStringLiteral("Segoe UI Semibold"), 15));
    title->SetText(QStringLiteral("Welcome to the gallery"));
    title->SetAlign(FXAlign::Top);
    auto* wrapped = new FXTextBox(panel);
    wrapped->SetAlign(FXAlign::Top);
    wrapped->SetWordWrap(true);
    wrapped->SetText(QStringLiteral("A longer text that wraps inside its panel and fits its height to its lines."));
    auto* accent = new FXTextBox(panel);
    accent->SetAlign(FXAlign::Top);
    accent->SetUseAccentAsForeground(true);
    accent->SetText(QStringLiteral("ERROR_CODE in the accent colour"));

    auto* edit = c.Add<FXEdit>(32);
    edit->SetText(QStringLiteral("/home/user/.local/share/Tarvel Software/Reactorium 1986/"));
    auto* memo = c.Add<FXMemo>(100);
    QString licence;
    for (int i = 1; i <= 12; ++i)
        licence += QStringLiteral("%1. The licence text goes on for a while, line after line.\n").arg(i);
    memo->SetText(licence);
}

void GalleryWindow::BuildLists(QWidget* page)
{
    Column c(page, 660);
    // Moves the cursor to exactly 378. The memo above ends at 352, so a taller text block needs a
    // larger number here too.
    c.Skip(378 - Top);
    c.Heading(QStringLiteral("Lists and scrolling"));
    auto* list = c.Add<FXStringList>(50);
    list->SetText(QStringLiteral("Reactorium\nReactorium\nA rather long program name"));
    list->SetItemWidth(92);

    auto* scroll = c.Add<FXScrollBox>(100);
    for (const QString& name : {QStringLiteral("Shortcuts"), QStringLiteral("Install folder"),
                                QStringLiteral("Options")}) {
        // The groups go into the scroll box's Contents() widget, not the box itself. Three of them
        // at height 60 make 180 against a box of 100, so there is something to scroll.
        auto* group = new FXLayout(scroll->Contents());
        group->SetBackgroundColor(FXBackgroundColor::Content);
        group->resize(10, 60);
        FXSideValues margins;
        margins.Bottom = 6;
        group->SetMarginsFill(margins);
        group->SetAlign(FXAlign::Top);
        auto* heading = new FXTextBox(group);
        heading->move(10, 5);
        heading->SetText(name);
        auto* box = new FXCheckBox(group);
        // Ends at 28 + 28 = 56, just inside the group's height of 60.
        box->setGeometry(10, 28, 250, 28);
        box->SetText(QStringLiteral("An option of this group"));
    }

    c.Heading(QStringLiteral("Dialogs"));
    auto* message = button(c, QStringLiteral("Show a question"), FXButtonKind::Normal);
    // The answer is discarded, so all three buttons have the same effect here. Passing this as
    // context ends the connection with the window.
    connect(message, &FXButton::OnClick, this, [] {
        FXShowMessageDialog(QStringLiteral("Folder exists"),
                            QStringLiteral("The folder already exists. Install into a new folder inside it?"),
                            {FXMsgButton::Yes, FXMsgButton::No, FXMsgButton::Cancel});
    });
    auto* failure = button(c, QStringLiteral("Show the error display"), FXButtonKind::Normal);
    connect(failure, &FXButton::OnClick, this, [] {
        // Calls the display directly with a sample text; no exception is thrown.
        ThemeManager()->ShowException(QStringLiteral("Access violation at address 00000000. Read of address 00000000."));
    });
}

} // namespace FluentGallery
