/*
 * Measures, builds, shows and tears down modal message windows. Run fixes the order: the parent is
 * resolved, the window is sized and filled, shown, then destroyed. ContentSize and HeaderSize
 * measure before Fill places anything, so the spacings in both must agree. Each Fill calls its
 * base first and takes its share out of FContentFree, so the button row is reserved before title
 * and text. A click leaves only an index and a tag in the dialog object; they outlive the window,
 * and Execute turns them into its result.
 */
#include "fluent_kit/QFX.Dialogs.h"

#include "fluent_kit/QFX.Button.h"
#include "fluent_kit/QFX.Forms.h"
#include "fluent_kit/QFX.IconView.h"
#include "fluent_kit/QFX.Layouts.h"
#include "fluent_kit/QFX.TextBox.h"

#include <QApplication>
#include <QFontMetrics>
#include <QTextLayout>

namespace {

// The text with every line end as the text box breaks lines. The programs'
// help text ends its lines with a lone CR, which a painter draws as a space.
QString withLineBreaks(const QString& text)
{
    QString laid = text;
    // The pair goes first; replacing lone CRs first would turn each CR LF into two line ends.
    laid.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    laid.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return laid;
}

// Lines the text takes when wrapped at width, breaking between words only.
int wrappedLines(const QFont& font, const QString& text, int width)
{
    // QTextLayout does not break at a newline character, only at the Unicode line separator.
    const QString laid = withLineBreaks(text).replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laid, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width decides where this line ends, so it must be set before the next createLine.
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    return lines;
}

// One or two glyphs drawn on top of each other, with a colour for each theme mode; an empty string
// means no glyph.
struct KindIcon {
    QString Glyphs;
    QString Overlay;
    FXColor Light;
    FXColor Dark;
};

// Information, Question and Star take the accent colour in both modes, the others fixed colours.
// None gives empty glyphs, for which FXIconDialog::Fill creates no view.
KindIcon kindIcon(FXDialogKind kind, FXColor accent)
{
    auto g = [](char32_t c) { return QString::fromUcs4(&c, 1); };
    switch (kind) {
    case FXDialogKind::Information:
        return {g(0xE946), {}, accent, accent};
    case FXDialogKind::Error:
        return {g(0xEA39), {}, 0x1C2BC4, 0xA499FF};
    case FXDialogKind::Question:
        return {g(0xE9CE), {}, accent, accent};
    case FXDialogKind::Success:
        return {g(0xEA3A), g(0xE73E), 0x0F7B0F, 0x5FCB6C};
    case FXDialogKind::Warning:
        return {g(0xE7BA), {}, 0x005D9D, 0x00E1FC};
    case FXDialogKind::Star:
        return {g(0xE734), {}, accent, accent};
    case FXDialogKind::None:
        break;
    }
    return {};
}

} // namespace

// The results do not follow the ordinals: Yes is ordinal 0 but result 6, OK is ordinal 2 but
// result 1. A value outside the enumeration gives None.
int FXModalResultOf(FXMsgButton button)
{
    switch (button) {
    case FXMsgButton::Yes:
        return FXModalResult::Yes;
    case FXMsgButton::No:
        return FXModalResult::No;
    case FXMsgButton::OK:
        return FXModalResult::OK;
    case FXMsgButton::Cancel:
        return FXModalResult::Cancel;
    case FXMsgButton::Abort:
        return FXModalResult::Abort;
    case FXMsgButton::Retry:
        return FXModalResult::Retry;
    case FXMsgButton::Ignore:
        return FXModalResult::Ignore;
    case FXMsgButton::All:
        return FXModalResult::All;
    case FXMsgButton::NoToAll:
        return FXModalResult::NoToAll;
    case FXMsgButton::YesToAll:
        return FXModalResult::YesToAll;
    case FXMsgButton::Help:
        return FXModalResult::Help;
    case FXMsgButton::Close:
        return FXModalResult::Close;
    }
    return FXModalResult::None;
}

// The order must match FXMsgButton, whose ordinals index the table. Callers get the table itself,
// so a change reaches each FXModalDialog constructed afterwards; existing ones keep their copy.
TButtonLabelsArray& DefaultButtonLabels()
{
    static TButtonLabelsArray labels = {
        QStringLiteral("Yes"),       QStringLiteral("No"),        QStringLiteral("Ok"),
        QStringLiteral("Cancel"),    QStringLiteral("Abort"),     QStringLiteral("Retry"),
        QStringLiteral("Ignore"),    QStringLiteral("All"),       QStringLiteral("No to All"),
        QStringLiteral("Yes to All"), QStringLiteral("Help"),     QStringLiteral("Close"),
    };
    return labels;
}

// --- FXBaseDialog -------------------------------------------------------------

FXBaseDialog::FXBaseDialog() = default;

// Does nothing after a completed Run, as DestroyWindow has already set FWindow to null.
FXBaseDialog::~FXBaseDialog()
{
    delete FWindow;
}

QSize FXBaseDialog::ContentSize()
{
    return {400, 0};
}

void FXBaseDialog::Run()
{
    ResolveParent();
    BuildWindow();
    ShowModalWindow();
    AfterShow();
    DestroyWindow();
}

// An explicit parent wins over the flags, and the active window over the main one. The result may
// be null.
void FXBaseDialog::ResolveParent()
{
    if (FParent)
        FActualParent = FParent;
    else if (FFlags.Has(FXDialogFlag::GetParentActive))
        FActualParent = QApplication::activeWindow();
    else if (FFlags.Has(FXDialogFlag::GetParentMain))
        FActualParent = FXForm::MainForm();
    else
        FActualParent = nullptr;
    // A parent may be a control deep in a form; smoke, centring and moving need its top-level
    // window.
    if (FActualParent)
        FActualParent = FActualParent->window();
}

void FXBaseDialog::BuildWindow()
{
    FWindow = new FXForm(FActualParent, Qt::Dialog);
    FWindow->setWindowTitle(FFormCaption);
    FWindow->SetTitlebarText(FFormCaption);
    FWindow->SetTitlebarHeight(TitlebarHeight);
    FWindow->SetTitlebarIcon(FTitlebarIcon);
    FWindow->SetTitlebarClose(FTitlebarClose);
    FWindow->SetDragOnBackground(true);

    const QSize content = ContentSize();
    // With the default padding, 400 x 100 contents start at (20, 40) and give a 440 x 145 window:
    // 20 on each side, 5 above and below, 35 for the title bar.
    FContentRect = QRect(QPoint(FContentPadding.x(), TitlebarHeight + FContentPadding.y()), content);
    FClientRect = QRect(0, 0, content.width() + 2 * FContentPadding.x(),
                        content.height() + 2 * FContentPadding.y() + TitlebarHeight);
    FWindow->setFixedSize(FClientRect.size());
    FContentFree = FContentRect;
    Fill();

    if (FFlags.Has(FXDialogFlag::ParentCenter))
        FWindow->CenterOver(FActualParent);
    else if (FFlags.Has(FXDialogFlag::ScreenCenter))
        FWindow->CenterOnScreen();

    // A parent already smoked, say by an outer dialog, is left alone and FSmoked stays false, so
    // closing this dialog does not clear the other's smoke.
    if (auto* form = qobject_cast<FXForm*>(FActualParent.data());
        form && FFlags.Has(FXDialogFlag::ParentSmoke) && !form->Smoke()) {
        form->SetSmoke(true);
        FSmoked = true;
    }
    // Connected after the centring above, so that first placement does not drag the parent.
    if (FActualParent && FFlags.Has(FXDialogFlag::MoveParent))
        QObject::connect(FWindow, &FXForm::Moved, FWindow, [this] { FollowParent(); });
}

// Moving the dialog drags its parent along, centred under it; a parent that
// cannot move (maximised, minimised, full screen) keeps its place and the
// dialog returns to its centre.
void FXBaseDialog::FollowParent()
{
    if (!FActualParent || FCentering)
        return;
    // CenterOver moves the dialog, which can signal Moved again; the flag stops that from
    // re-entering here.
    FCentering = true;
    if (FActualParent->windowState() != Qt::WindowNoState) {
        FWindow->CenterOver(FActualParent);
    } else {
        QRect area = FActualParent->geometry();
        area.moveCenter(FWindow->geometry().center());
        FActualParent->move(area.topLeft());
    }
    FCentering = false;
}

void FXBaseDialog::ShowModalWindow()
{
    FWindow->ShowModal();
}

void FXBaseDialog::DestroyWindow()
{
    // Clears only smoke this dialog set. The parent is held by a QPointer, so the cast gives null
    // if it was destroyed meanwhile.
    if (FSmoked) {
        if (auto* form = qobject_cast<FXForm*>(FActualParent.data()))
            form->SetSmoke(false);
        FSmoked = false;
    }
    delete FWindow;
    FWindow = nullptr;
    // The next Run resolves the parent afresh.
    FActualParent = nullptr;
}

// --- FXButtonedDialog ---------------------------------------------------------

int FXButtonedDialog::AddButton(const QString& text, const QString& fontIcon, bool highlighted, int tag)
{
    FButtons.append({text, fontIcon, highlighted, tag});
    return int(FButtons.size()) - 1;
}

// An index out of range is ignored. Later buttons move down by one, so indexes AddButton returned
// for them no longer apply.
void FXButtonedDialog::RemoveButton(int index)
{
    if (index >= 0 && index < FButtons.size())
        FButtons.removeAt(index);
}

void FXButtonedDialog::ClearButtons()
{
    FButtons.clear();
}

// A caption 80 wide with an icon, at font height 20, takes 80 + 20 + 25 + 25 = 150. FButtonWidth
// is the minimum, so a short caption still gets 110 by default.
int FXButtonedDialog::OwnButtonWidth(const FXDialogButtonInfo& info) const
{
    const QFontMetrics metrics(FXThemeManager::Font(ThemeManager()->FormFont(), 10));
    int width = metrics.horizontalAdvance(info.Text) + 20;
    if (!info.FontIcon.isEmpty())
        width += 25 + FXNearest(1.25 * metrics.height());
    return qMax(width, FButtonWidth);
}

// With fixed sizing there is one gap more than buttons: two default ones need 120 * 2 + 10 = 250.
// Dynamic sizing adds one gap to each button's own width.
int FXButtonedDialog::ButtonsWidth() const
{
    if (!FButtonDynamicSizing)
        return (FButtonWidth + FButtonSpacing) * int(FButtons.size()) + FButtonSpacing;
    int width = 0;
    for (const FXDialogButtonInfo& info : FButtons)
        width += OwnButtonWidth(info) + FButtonSpacing;
    return width;
}

QSize FXButtonedDialog::ContentSize()
{
    QSize size = FXBaseDialog::ContentSize();
    int buttonsWidth = 0;
    if (!FButtons.isEmpty()) {
        buttonsWidth = ButtonsWidth();
        size.setWidth(qMax(size.width(), buttonsWidth));
        size.setHeight(qMax(size.height(), 2 * FButtonSpacing + FButtonHeight));
    }
    // The header starts from the width of the buttons, not the base 400, and may widen itself. Its
    // height is added to the row's: a 300 x 120 header over two default buttons gives 400 x 175.
    const QSize header = HeaderSize(buttonsWidth);
    return {qMax(size.width(), header.width()), size.height() + header.height()};
}

// Clears the previous result, so a window closed without a button reports -1 even when the dialog
// object is reused.
void FXButtonedDialog::Run()
{
    FClickedButton = -1;
    FClickedButtonTag = 0;
    FXBaseDialog::Run();
}

void FXButtonedDialog::Fill()
{
    FXBaseDialog::Fill();
    const int rowHeight = 2 * FButtonSpacing + FButtonHeight;
    const QRect client = ClientRect();
    auto* row = new FXLayout(Window());
    row->setGeometry(0, client.height() - rowHeight, client.width(), rowHeight);

    QList<int> widths;
    int total = 0;
    for (const FXDialogButtonInfo& info : std::as_const(FButtons)) {
        widths.append(FButtonDynamicSizing ? OwnButtonWidth(info) : FButtonWidth);
        total += widths.last() + FButtonSpacing;
    }
    int x = FButtonSpacing;
    // total holds a gap after each button, which becomes the right margin. In a 440 wide window
    // two default buttons make 240: Ending starts at 200 and ends at 430, Center starts at 10 +
    // 190 / 2 = 105.
    if (FButtonAlignment == TLayout::Ending)
        x = client.width() - total;
    else if (FButtonAlignment == TLayout::Center)
        x = FButtonSpacing + (client.width() - FButtonSpacing - total) / 2;

    FButtonControls.clear();
    for (int i = 0; i < FButtons.size(); ++i) {
        const FXDialogButtonInfo& info = FButtons[i];
        auto* button = new FXButton(row);
        button->setGeometry(x, FButtonSpacing, widths[i], FButtonHeight);
        button->SetText(info.Text);
        button->SetButtonKind(info.Highlight ? FXButtonKind::Accent : FXButtonKind::Normal);
        if (!info.FontIcon.isEmpty())
            button->SetImage(FXIconSelect::Glyph(info.FontIcon));
        button->SetDefault(i == FButtonDefault);
        button->SetCancel(i == FButtonCancel);
        // The index is captured by value; it matches FButtons as long as the list is unchanged
        // while the window is shown.
        QObject::connect(button, &FXButton::OnClick, button, [this, i] { ButtonPressed(i); });
        FButtonControls.append(button);
        x += widths[i] + FButtonSpacing;
    }
    // The keyboard starts on the default button, else the first highlighted one, else the first.
    int focus = FButtonDefault;
    for (int i = 0; focus < 0 && i < FButtons.size(); ++i) {
        if (FButtons[i].Highlight)
            focus = i;
    }
    if (focus < 0 && !FButtons.isEmpty())
        focus = 0;
    // A default index past the last button sets no focus.
    if (focus >= 0 && focus < FButtonControls.size())
        FButtonControls[focus]->setFocus();
    // Title and text must end above the row; without buttons the contents keep their full height.
    if (!FButtons.isEmpty())
        FContentFree.setBottom(row->geometry().top() - 1);
}

// The result is stored before closing, because Execute reads it once Run returns. An unknown index
// gives tag 0.
void FXButtonedDialog::ButtonPressed(int index)
{
    FClickedButton = index;
    FClickedButtonTag = FButtons.value(index).Tag;
    Window()->close();
}

// The buttons are children of the window and die with it, so their pointers are dropped first.
void FXButtonedDialog::DestroyWindow()
{
    FButtonControls.clear();
    FXBaseDialog::DestroyWindow();
}

// --- FXHeaderedDialog ---------------------------------------------------------

FXHeaderedDialog::FXHeaderedDialog()
    : FTitleFont(FXThemeManager::Font(QStringLiteral("Segoe UI Bold"), 14))
    , FTextFont(FXThemeManager::Font(QStringLiteral("Segoe UI"), 11))
{
}

namespace {

// The height of the title's line as it is drawn, measured on "Abc.": the
// line, not the ink of those letters, so descenders and accents stay whole.
int titleLineHeight(const QFont& font)
{
    return QFontMetrics(font).boundingRect(QRect(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX), 0, QStringLiteral("Abc.")).height();
}

} // namespace

// Finds a width at which the text is not too tall, starting from the given one or the title's if
// wider. The 8 and 25 added to the height are the gaps Fill leaves below title and text.
QSize FXHeaderedDialog::HeaderSize(int width)
{
    const QFontMetrics titleMetrics(FTitleFont);
    const QFontMetrics textMetrics(FTextFont);
    int height = titleLineHeight(FTitleFont) + 8;
    const int titleWidth = titleMetrics.horizontalAdvance(FTitle);
    if (titleWidth > width)
        width = qMin(titleWidth, MaxWidth);

    // Without buttons and title the width can be 0, hence the minimum of 1.
    auto textHeight = [&](int w) { return wrappedLines(FTextFont, FText, qMax(1, w)) * textMetrics.height(); };
    int text = textHeight(width);
    // Widens by 50 until the text is at most a third as high as wide: text 100 high at 250 exceeds
    // 83, so 300 is tried, where 80 is within 100.
    while (width < MaxWidth && text > width / 3) {
        width += 50;
        text = textHeight(width);
    }
    width = qMin(width, MaxWidth);
    height += text + 25;
    return {width, height};
}

int FXHeaderedDialog::HeaderInset() const
{
    return 0;
}

// Works downwards from the top of FContentFree, after the base has cut off the button row.
void FXHeaderedDialog::Fill()
{
    FXButtonedDialog::Fill();
    FContentFree.setLeft(FContentFree.left() + HeaderInset());

    auto* title = new FXTextBox(Window());
    title->SetAutoSize(false);
    title->SetElipsis(true);
    title->setFont(FTitleFont);
    title->SetText(FTitle);
    const int titleHeight = titleLineHeight(FTitleFont);
    title->setGeometry(FContentFree.left(), FContentFree.top(), FContentFree.width(), titleHeight);
    // QRect::bottom is the last row inside, hence the + 1: a title at 40 with height 25 ends at
    // 64, and the text starts at 73.
    FContentFree.setTop(title->geometry().bottom() + 1 + 8);

    auto* text = new FXTextBox(Window());
    text->setFont(FTextFont);
    text->SetWordWrap(true);
    text->SetLayoutVertical(TLayout::Beginning);
    text->setGeometry(FContentFree.left(), FContentFree.top(), FContentFree.width(), 10);
    text->SetText(withLineBreaks(FText));
    // Comes after font, width and text are set; the height of 10 above is only a starting value,
    // and the bottom edge is read afterwards.
    text->DoAutoSize();
    FContentFree.setTop(text->geometry().bottom() + 1 + 25);
}

// --- FXModalDialog ------------------------------------------------------------

FXModalDialog::FXModalDialog()
    : FButtonLabels(DefaultButtonLabels())
{
}

// An explicit set wins. Otherwise the first candidate present is taken, so Yes, No, Cancel
// highlights Yes, while No with Cancel highlights nothing.
FXMsgButtons FXModalDialog::EffectiveHighlighted() const
{
    if (!FButtonsHighlighted.Empty())
        return FButtonsHighlighted;
    for (FXMsgButton candidate : {FXMsgButton::Yes, FXMsgButton::OK, FXMsgButton::Retry, FXMsgButton::All,
                                  FXMsgButton::YesToAll}) {
        if (FButtonSet.Has(candidate))
            return {candidate};
    }
    return {};
}

// Rebuilds the button list on each call, so buttons added by hand are dropped. The row follows the
// ordinals, and each button carries its ordinal as tag: for OK and Cancel, pressing the second
// gives tag 3 and result 2.
int FXModalDialog::Execute()
{
    ClearButtons();
    const FXMsgButtons highlighted = EffectiveHighlighted();
    for (int ordinal = 0; ordinal < 16; ++ordinal) {
        if (ordinal >= int(FButtonLabels.size()))
            break;
        const auto button = FXMsgButton(ordinal);
        if (FButtonSet.Has(button))
            AddButton(FButtonLabels[size_t(ordinal)], QString(), highlighted.Has(button), ordinal);
    }
    Run();
    // The tag alone cannot tell: it is 0 when nothing was pressed, which is also the ordinal of
    // Yes.
    if (ClickedButton() < 0)
        return FXModalResult::None;
    return FXModalResultOf(FXMsgButton(ClickedButtonTag()));
}

// --- FXIconDialog -------------------------------------------------------------

QSize FXIconDialog::HeaderSize(int width)
{
    // The text is measured without the icon, then the icon and a gap of 10 are added, the same
    // amount HeaderInset keeps free. The total may thus exceed MaxWidth.
    QSize size = FXHeaderedDialog::HeaderSize(width);
    size.setWidth(size.width() + FIconSize + 10);
    size.setHeight(qMax(size.height(), FIconSize + 10));
    return size;
}

int FXIconDialog::HeaderInset() const
{
    return FIconSize + 10;
}

void FXIconDialog::Fill()
{
    FXHeaderedDialog::Fill();
    const KindIcon icon = kindIcon(FKind, ThemeManager()->AccentColor());
    // Taken from ContentRect, since FContentFree has by now moved below the text.
    const QRect place(ContentRect().left(), ContentRect().top(), FIconSize, FIconSize);
    // Both views share one place; the overlay is created second and so lies on top.
    for (const QString& glyphs : {icon.Glyphs, icon.Overlay}) {
        if (glyphs.isEmpty())
            continue;
        auto* view = new FXIconView(Window());
        view->setGeometry(place);
        view->SetText(glyphs);
        FXColorSets colors;
        colors.Enabled = true;
        colors.LightForeGround = icon.Light;
        colors.DarkForeGround = icon.Dark;
        view->SetCustomColors(colors);
    }
}

int FXIconDialog::Execute()
{
    Run();
    return ClickedButton();
}

int FXShowMessageDialog(const QString& title, const QString& text, FXMsgButtons buttons)
{
    FXModalDialog dialog;
    dialog.SetTitle(title);
    dialog.SetText(text);
    dialog.SetButtons(buttons);
    // Without a visible main window the parent stays unset, and the default flags pick the active
    // window.
    if (FXForm* main = FXForm::MainForm(); main && main->isVisible())
        dialog.SetParent(main);
    return dialog.Execute();
}
