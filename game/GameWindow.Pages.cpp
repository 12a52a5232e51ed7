// The terminal's pages and overlays, built in design pixels (see
// TerminalLayout.h). Texts are the terminal's own; elements that the page
// sequences reveal one by one sit in box layouts, so hiding and showing them
// never changes their order.
#include "game/GameWindow.h"

#include "components/Tav.Visual.Button.h"
#include "components/Tav.Visual.Progress.h"
#include "game/EngineGlobal.h"
#include "game/TerminalLayout.h"

#include <QBoxLayout>
#include <QDesktopServices>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QUrl>

using namespace Terminal;

namespace {

// Accents of the manage page's diagram: aqua and red arrows between pumps and reactor, red
// component frames and component temperature, a yellow arrow towards the power box, orange for the
// reactor's own temperature.
const QColor Aqua{0, 255, 255};
const QColor Red{255, 0, 0};
const QColor Yellow{255, 255, 0};
const QColor Orange{255, 165, 0};
// Row background of the log list, which carries black text instead of the usual lime.
const QColor ListGreen{0, 128, 0};

// NewButton's width formula of 8 design pixels a character belongs to this font size. If the size
// changes, the factor there has to change with it, or captions no longer fit their keys.
constexpr int ButtonFontPx = 16;
// Default key height. The navigation keys in the top and status bars replace it with 28 after
// creation.
constexpr int ButtonHeight = 40;

// The pixmap is stretched to exactly w by h without keeping its proportions, so the two numbers
// should have the same ratio as the image. If the resource cannot be loaded, the label stays empty
// but still takes its space in the layout.
QLabel* Picture(QWidget* parent, const QString& resource, int w, int h)
{
    auto* label = new QLabel(parent);
    label->setPixmap(QPixmap(resource));
    label->setScaledContents(true);
    SetDesignFixedSize(label, w, h);
    return label;
}

// A horizontal rule made of text. At 8 design pixels a character the default 60 signs are about
// 480 wide; the narrow control panel of the manage page asks for 20, about 160.
QLabel* Rule(QWidget* parent, int length = 60)
{
    return Text(parent, QString(length, QLatin1Char('=')), 16);
}

// A text that breaks into lines at the width its layout gives it. Use it for sentences, because a
// label without word wrap asks for its full one-line width and would push its neighbours aside.
QLabel* Wrapped(QWidget* parent, const QString& text, int px = 16, QColor color = Lime)
{
    QLabel* label = Text(parent, text, px, false, color);
    label->setWordWrap(true);
    return label;
}

// Only the height is fixed, so the bar stretches to the full width of the vertical layout it is
// added to.
TBox* Bar(QWidget* parent, QColor color = Lime, int height = 4)
{
    auto* bar = new TBox(parent, color);
    SetDesignFixedHeight(bar, height);
    return bar;
}

// Both terminal bars: lime on grey, square, no caption, no glide, 0 to 10,
// 20 pixels high. The shutdown bar stays empty while a block of 6 coarse
// pixels sweeps across it, one every 50 ms.
void ConfigureTerminalProgress(CProgress* bar, bool sweeping)
{
    bar->SetAccentColor(CAccentColor::None);
    bar->SetPresets(CProgressPreset::cprNone);
    bar->Colors()->SetForeground(Lime);
    bar->Colors()->SetBackground(QColor(109, 109, 109));
    bar->Colors()->SetFormSyncedColor(false);
    bar->ProgressbarOptions()->SetBorderRadius(0);
    bar->ProgressbarOptions()->SetBorderColor(Black);
    bar->SetTrueTransparency(false);
    bar->TextOverlay()->SetEnabled(false);
    bar->Animations()->SetAnimations(false);
    bar->SetMin(0);
    // With a range of 0 to 10, one step of the position is a tenth of the bar.
    bar->SetMax(10);
    bar->SetPosition(0);
    SetDesignFixedHeight(bar, 20);
    // The plain bar leaves here with its animation off and shows just its position. The settings
    // below matter only to the sweeping one.
    if (!sweeping) {
        bar->AnimateProgress()->SetEnable(false);
        return;
    }
    bar->AnimateProgress()->SetAnimationSelector(CProgressAnimTypes::atySolid);
    bar->AnimateProgress()->SetFadeSizing(3);
    bar->AnimateProgress()->SetAnimateIncSpeed(1);
    bar->AnimateProgress()->SetTimerAnimateSpeed(50);
    bar->AnimateProgress()->SetCustomRezX(10);
    bar->AnimateProgress()->SetCustomRezY(4);
    bar->AnimateProgress()->SetCustomRezolution(true);
    // Switched on last, when kind, speed and resolution are already set, so the sweep does not
    // start with other values.
    bar->AnimateProgress()->SetEnable(true);
}

} // namespace

// --- shared pieces ------------------------------------------------------------------------

QWidget* TWindow::NewPage()
{
    auto* page = new QWidget(this);
    page->setAttribute(Qt::WA_StyledBackground, true);
    page->setAutoFillBackground(true);
    return page;
}

// Creates a page inside the shared frame. It needs BuildInnerFrame to have run first, since that
// creates PagerContain and its grid; the cast is unchecked and relies on that layout being a
// QGridLayout. All inner pages go into cell 0,0, so each one gets the whole content area and they
// lie on top of each other. That is why only one of them should be visible at a time.
QWidget* TWindow::NewInnerPage()
{
    auto* page = new QWidget(PagerContain);
    static_cast<QGridLayout*>(PagerContain->layout())->addWidget(page, 0, 0);
    FInnerPages.append(page);
    return page;
}

CButton* TWindow::NewButton(QWidget* parent, const QString& text, bool bracketed)
{
    // A flat terminal key: black face, lime caption and a 3-pixel lime frame;
    // lime face with black caption under the mouse or the focus (white on
    // lime cannot be read), green with white caption when pressed. The
    // bracketed page-navigation keys press to white with a black caption.
    auto* button = new CButton(parent);
    button->SetText(text);
    button->SetUseAccentColor(CAccentColor::None);
    button->Preset()->SetKind(CButtonPreset::cbprCustom);
    button->Pen()->SetGlobalPresetExcept(true);
    button->SetRoundTransparent(false);
    button->SetRoundAmount(0);
    button->UnderLine()->SetEnable(false);
    button->GradientOptions()->SetEnabled(false);
    button->Animations()->SetFadeAnimation(false);
    button->Animations()->SetPressAnimation(false);
    button->FontAutoSize()->SetEnabled(false);
    button->SetBSegoeMetro(true);
    button->SetBSegoeIcon(IconText(Glyph::Focus));
    button->SetColor(Black);
    button->Colors()->SetEnter(Lime);
    button->Colors()->SetLeave(Black);
    button->Colors()->SetDown(bracketed ? White : Green);
    button->TextColors()->SetLeave(Lime);
    button->TextColors()->SetEnter(Black);
    button->TextColors()->SetDown(bracketed ? Black : White);
    // A black pen on the black face makes the frame of the bracketed keys invisible: the brackets
    // in the caption take its place.
    button->Pen()->SetColor(bracketed ? Black : Lime);
    // The frame width is kept as a property in design pixels. A builder can overwrite it after
    // creation, as the source links of the about page do with 0.
    button->setProperty("tavDesignPen", 3);
    SetDesignFont(button, ButtonFontPx, true);
    // Wide enough for the caption (8 design pixels a character) and its margins;
    // stacked keys get a common width instead.
    SetDesignFixedSize(button, int(text.size()) * 8 + 40, ButtonHeight);
    // Sends the key's events through eventFilter below, which needs them for the focus highlight.
    // Keys that are not made by NewButton do not get that highlight.
    button->installEventFilter(this);
    return button;
}

// Takes lambdas. The window is the context object of the connection, so it ends when the window is
// destroyed and a captured this is not used after that. The template is defined in this source
// file, so only code that sees this definition can pass a lambda.
template <typename F>
void TWindow::OnClick(CButton* button, F handler)
{
    connect(button, &CButton::OnClick, this, handler);
}

// Overload for the window's own methods without parameters. Being a non-template it is preferred
// over the template above for such a pointer, and its exact parameter type lets the compiler
// choose the right method even if the name is overloaded.
void TWindow::OnClick(CButton* button, void (TWindow::*handler)())
{
    connect(button, &CButton::OnClick, this, handler);
}

bool TWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Focus highlight: a key shows its icon while it has the keyboard focus.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        // The cast gives null for a watched object that is not a CButton, and such an object is
        // left alone.
        if (auto* button = qobject_cast<CButton*>(watched))
            button->SetButtonIcon(event->type() == QEvent::FocusIn ? CButtonIcon::cicSegoeFluent
                                                                   : CButtonIcon::cicNone);
    }
    // The focus event is observed, not consumed: the base class decides the result, so the key
    // still receives the event and handles its focus as usual.
    return QWidget::eventFilter(watched, event);
}

// --- title screen ------------------------------------------------------------------------

void TWindow::BuildTitlePage()
{
    Page_MenuScreen = NewPage();
    FPages[int(TPage::MenuScreen)] = Page_MenuScreen;
    QBoxLayout* page = VBox(Page_MenuScreen, 0, 6);
    SetDesignMargins(page, 0, 20, 20, 20);

    page->addWidget(Text(Page_MenuScreen, QStringLiteral("Reactorium 1986"), 40, true));
    Label50 = Text(Page_MenuScreen, QStringLiteral("Versiunea X"), 16);
    page->addWidget(Label50);
    page->addWidget(Rule(Page_MenuScreen));

    QBoxLayout* body = NestedHBox(page, 20);
    QBoxLayout* buttons = NestedVBox(body, 10);
    Btn_NewGame = NewButton(Page_MenuScreen, QStringLiteral("JOC NOU"));
    Btn_LoadSave = NewButton(Page_MenuScreen, QStringLiteral("INCARCA SALVARE"));
    Save_Name = Text(Page_MenuScreen, QStringLiteral("Ziua 1"), 16);
    Save_Name->setAlignment(Qt::AlignCenter);
    Btn_Website = NewButton(Page_MenuScreen, QStringLiteral("WEBSITE"));
    Btn_Exit = NewButton(Page_MenuScreen, QStringLiteral("IESIRE"));
    // The casts give the list one element type, since keys and the label are different classes.
    // Save_Name stands between the keys as a centred line under "INCARCA SALVARE" and shares their
    // 300 width, which replaces the caption-based widths from NewButton.
    for (QWidget* w : {static_cast<QWidget*>(Btn_NewGame), static_cast<QWidget*>(Btn_LoadSave),
                       static_cast<QWidget*>(Save_Name), static_cast<QWidget*>(Btn_Website),
                       static_cast<QWidget*>(Btn_Exit)}) {
        SetDesignFixedWidth(w, 300);
        buttons->addWidget(w);
    }
    buttons->addStretch();
    // Equal stretches on both sides centre the logo in the space to the right of the keys.
    body->addStretch();
    body->addWidget(Picture(Page_MenuScreen, QStringLiteral(":/game/images/logo_title.png"), 256, 256),
                    0, Qt::AlignTop);
    body->addStretch();

    page->addStretch();
    QBoxLayout* bottom = NestedHBox(page, 0);
    Label_Copyright = Text(Page_MenuScreen, QStringLiteral("(C) 1986-2024 Tarvel Software. Toate drepturile rezervate."), 11);
    bottom->addWidget(Label_Copyright, 0, Qt::AlignBottom);
    bottom->addStretch();
    for (int i = 0; i < 10; ++i) {
        auto* bar = new TBox(Page_MenuScreen, Lime);
        // The object names run from Label56 for i = 0 to Label65 for i = 9. They are part of the
        // bars' identity for any lookup by name, so keep the offset when changing the number of
        // bars.
        bar->setObjectName(QStringLiteral("Label%1").arg(56 + i));
        SetDesignFixedSize(bar, 12, 60);
        bottom->addWidget(bar, 0, Qt::AlignBottom);
        ColourBars.append(bar);
    }
    // Replaces the spacing of 0 given above. Ten bars of 12 with nine gaps of 4 between them make
    // a group 156 design pixels wide.
    SetDesignSpacing(bottom, 4);

    OnClick(Btn_NewGame, &TWindow::NewGameClicked);
    OnClick(Btn_LoadSave, &TWindow::LoadSaveClicked);
    OnClick(Btn_Website, &TWindow::OpenWebsite);
    OnClick(Btn_Exit, &TWindow::CloseGame);

    // The new-game confirmation, centred in the title page.
    Newgame_Diag = new TBox(Page_MenuScreen, Black, Lime, 3);
    QBoxLayout* dialog = VBox(Newgame_Diag, 20, 12);
    QLabel* heading = Text(Newgame_Diag, QStringLiteral("<< SUNTETI SIGUR? >>"), 27, true);
    heading->setAlignment(Qt::AlignCenter);
    dialog->addWidget(heading);
    QLabel* question = Wrapped(Newgame_Diag, QStringLiteral("DORITI SA INCEPETI UN JOC NOU? SALVARILE ANTERIOARE VOR FI STERSE"));
    question->setAlignment(Qt::AlignCenter);
    dialog->addWidget(question);
    QBoxLayout* answers = NestedHBox(dialog, 20);
    Btn_NewGameYes = NewButton(Newgame_Diag, QStringLiteral("DA"));
    Btn_NewGameYes->SetButtonIcon(CButtonIcon::cicYes);
    Btn_NewGameNo = NewButton(Newgame_Diag, QStringLiteral("Nu"));
    Btn_NewGameNo->SetButtonIcon(CButtonIcon::cicNo);
    answers->addWidget(Btn_NewGameYes);
    answers->addWidget(Btn_NewGameNo);
    // A child that is not hidden explicitly becomes visible together with its parent, so the
    // dialog would be open as soon as the title page appears.
    Newgame_Diag->hide();
    OnClick(Btn_NewGameYes, &TWindow::NewGameConfirmed);
    // Declining only closes the dialog; the erasing that the question warns about can start from
    // the other key alone.
    OnClick(Btn_NewGameNo, [this] { Newgame_Diag->hide(); });
}

// --- boot, date, menu -------------------------------------------------------------------------

void TWindow::BuildBootPage()
{
    Page_Boot = NewPage();
    FPages[int(TPage::Bootup)] = Page_Boot;
    QBoxLayout* page = VBox(Page_Boot, 0, 4);
    Boot_Heading = Text(Page_Boot, QStringLiteral("DUZIZO_ZORI SYSTEM DE OPERARE"), 53, true);
    Boot_Heading->setWordWrap(true);
    Boot_Version = Text(Page_Boot, QStringLiteral("\\ Versiunea 0.4.55"));
    Boot_VoVor = Text(Page_Boot, QStringLiteral("\\ VoVOR"));
    Boot_Build = Text(Page_Boot, QStringLiteral("\\ Bid_Z0"));
    // Status text and dots share one container, so they are revealed as a single item while each
    // keeps its own label. The text can stay as it is while only the dots change, and the stretch
    // after them holds the dots right behind the text.
    Boot_StatusLine = new QWidget(Page_Boot);
    QBoxLayout* status = HBox(Boot_StatusLine, 0, 0);
    Boot_Status = Text(Boot_StatusLine, QString());
    Boot_Dots = Text(Boot_StatusLine, QString());
    status->addWidget(Boot_Status);
    status->addWidget(Boot_Dots);
    status->addStretch();
    for (QWidget* w : {static_cast<QWidget*>(Boot_Heading), static_cast<QWidget*>(Boot_Version),
                       static_cast<QWidget*>(Boot_VoVor), static_cast<QWidget*>(Boot_Build), Boot_StatusLine})
        page->addWidget(w);
    // Takes the free height, which keeps the progress bar at the bottom however many of the lines
    // above are showing.
    page->addStretch();

    CProgress1 = new CProgress(Page_Boot);
    ConfigureTerminalProgress(CProgress1, false);
    page->addWidget(CProgress1);
}

void TWindow::BuildDayPage()
{
    Page_CurrentDay = NewPage();
    FPages[int(TPage::CurrentDay)] = Page_CurrentDay;
    QBoxLayout* page = VBox(Page_CurrentDay, 0, 20);
    // Two parts of the free height go above the greeting and three below the date, so the text
    // sits slightly above the middle.
    page->addStretch(2);
    Day_Greeting = Text(Page_CurrentDay, QStringLiteral("Bine ai venit, <utilizator>!"), 40, true);
    Day_Date = Text(Page_CurrentDay, QStringLiteral("Astazi este"), 53);
    page->addWidget(Day_Greeting);
    page->addWidget(Day_Date);
    page->addStretch(3);
}

// Builds the main menu: six keys on the left, the day's briefing on the right and a status bar at
// the bottom. Five of the keys lead to inner pages through SelectPage, so page changes from here
// take the same path as those from the other pages.
void TWindow::BuildMenuPage()
{
    Page_Menu = NewPage();
    FPages[int(TPage::MainMenu)] = Page_Menu;
    QBoxLayout* page = VBox(Page_Menu, 0, 8);

    Menu_Greeting = Text(Page_Menu, QStringLiteral("Bine ai venit!"), 40, true);
    page->addWidget(Menu_Greeting);
    Menu_UpperBar = Bar(Page_Menu);
    page->addWidget(Menu_UpperBar);

    QBoxLayout* body = NestedHBox(page, 24);
    QBoxLayout* entries = NestedVBox(body, 10);
    Menu_Status = NewButton(Page_Menu, QStringLiteral("STATUS REACTOARE..."));
    Menu_Cameras = NewButton(Page_Menu, QStringLiteral("CAMERE SUPRAVEGHERE..."));
    Menu_Logs = NewButton(Page_Menu, QStringLiteral("LOGURI..."));
    Menu_MyTask = NewButton(Page_Menu, QStringLiteral("MYTASK..."));
    Menu_About = NewButton(Page_Menu, QStringLiteral("DESPRE..."));
    Menu_Logoff = NewButton(Page_Menu, QStringLiteral("DELOGHARE..."));
    for (CButton* button : {Menu_Status, Menu_Cameras, Menu_Logs, Menu_MyTask, Menu_About, Menu_Logoff}) {
        button->SetAllignment(Qt::AlignLeft);
        // One width for all six keys replaces the caption-based ones, so the left-aligned captions
        // form a column with an even right edge.
        SetDesignFixedWidth(button, 340);
        entries->addWidget(button);
    }
    entries->addStretch();

    Menu_Briefing = new TBox(Page_Menu, Black, Lime, 2);
    QBoxLayout* briefing = VBox(Menu_Briefing, 12, 8);
    briefing->addWidget(Text(Menu_Briefing, QStringLiteral("MANAGEMENT -> Astazi-"), 20, true));
    Brief_info = Wrapped(Menu_Briefing, QString(), 16);
    // Top alignment keeps a short briefing directly under its heading. The label gets all the
    // spare height of the box and would otherwise centre its text vertically.
    Brief_info->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    briefing->addWidget(Brief_info, 1);
    // The stretch factor gives the briefing the width that the 340 wide keys leave, which is also
    // the width at which its text wraps.
    body->addWidget(Menu_Briefing, 1);
    page->addStretch();

    // The lime line and the status texts sit in one widget, so the lower bar can be hidden or
    // shown as a whole.
    Menu_LowerBar = new QWidget(Page_Menu);
    QBoxLayout* lower = VBox(Menu_LowerBar, 0, 4);
    lower->addWidget(Bar(Menu_LowerBar));
    QBoxLayout* status = NestedHBox(lower, 8);
    Label9 = Text(Menu_LowerBar, QString(), 16);
    Menu_Dash = Text(Menu_LowerBar, QStringLiteral(" - "), 16);
    Menu_Time = NewButton(Menu_LowerBar, QStringLiteral("[ VIZ. ORA ]"), true);
    // Lowers the key from the standard 40 to fit the height of the status bar.
    SetDesignFixedHeight(Menu_Time, 28);
    Menu_Version = Text(Menu_LowerBar, QStringLiteral("0.4.55. - VoVOR"), 16);
    status->addWidget(Label9);
    status->addWidget(Menu_Dash);
    status->addWidget(Menu_Time);
    status->addStretch();
    status->addWidget(Menu_Version);
    page->addWidget(Menu_LowerBar);

    OnClick(Menu_Status, [this] { SelectPage(TPage::PageStatus); });
    OnClick(Menu_Cameras, [this] { SelectPage(TPage::PageSecurityCam); });
    OnClick(Menu_Logs, [this] { SelectPage(TPage::PageLogs); });
    OnClick(Menu_MyTask, [this] { SelectPage(TPage::PageMyTask); });
    OnClick(Menu_About, [this] { SelectPage(TPage::PageDespre); });
}

// --- inner pages ------------------------------------------------------------------------------

void TWindow::BuildInnerFrame()
{
    Page_Page = NewPage();
    // All six inner TPage values lead to the same frame in FPages. Looking one of them up there
    // therefore finds the frame, not the particular content page, which has to be made visible
    // inside PagerContain as well.
    for (TPage p : {TPage::PageStatus, TPage::PageLogs, TPage::PageReactor, TPage::PageSecurityCam,
                    TPage::PageMyTask, TPage::PageDespre})
        FPages[int(p)] = Page_Page;
    QBoxLayout* page = VBox(Page_Page, 0, 6);

    QBoxLayout* top = NestedHBox(page, 8);
    Frame_Back = NewButton(Page_Page, QStringLiteral("[ INAPOI ]"), true);
    Frame_Home = NewButton(Page_Page, QStringLiteral("Acasa"), true);
    Frame_Home->Pen()->SetColor(Black);
    Frame_Arrow = Text(Page_Page, QStringLiteral(" -> "), 16);
    Frame_Title = Text(Page_Page, QString(), 16, true);
    SetDesignFixedHeight(Frame_Back, 28);
    SetDesignFixedHeight(Frame_Home, 28);
    top->addWidget(Frame_Back);
    top->addWidget(Frame_Home);
    top->addWidget(Frame_Arrow);
    top->addWidget(Frame_Title);
    top->addStretch();

    Frame_UpperBar = Bar(Page_Page);
    page->addWidget(Frame_UpperBar);

    // The content area takes all the height the frame leaves, also while it
    // is hidden during the reveal, so the status bar stays at the bottom.
    QBoxLayout* middle = NestedHBox(page, 8);
    // The factor can only be set once the row is an item of the page layout, so this has to come
    // after NestedHBox.
    page->setStretchFactor(middle, 1);
    PagerContain = new QWidget(Page_Page);
    auto* stack = new QGridLayout(PagerContain);
    // Removes the grid's default margins, so that only the margins of each inner page count and
    // its content reaches up to the lime line.
    stack->setContentsMargins(0, 0, 0, 0);
    middle->addWidget(PagerContain, 1);
    Frame_RightLine = new TBox(Page_Page, Lime);
    SetDesignFixedWidth(Frame_RightLine, 4);
    middle->addWidget(Frame_RightLine);

    Frame_LowerBar = new QWidget(Page_Page);
    QBoxLayout* lower = VBox(Frame_LowerBar, 0, 4);
    lower->addWidget(Bar(Frame_LowerBar));
    QBoxLayout* status = NestedHBox(lower, 8);
    Label40 = Text(Frame_LowerBar, QString(), 16);
    status->addWidget(Label40);
    page->addWidget(Frame_LowerBar);
    // The rest of the status bar is revealed element by element.
    Frame_Dash = Text(Frame_LowerBar, QStringLiteral(" - "), 16);
    Frame_Time = NewButton(Frame_LowerBar, QStringLiteral("[ VIZ. ORA ]"), true);
    SetDesignFixedHeight(Frame_Time, 28);
    Frame_Version = Text(Frame_LowerBar, QStringLiteral("0.4.55. - VoVOR"), 16);
    status->addWidget(Frame_Dash);
    status->addWidget(Frame_Time);
    status->addStretch();
    status->addWidget(Frame_Version);

    // Both keys lead to the main menu whichever inner page is open. The step back from the manage
    // page to the reactor list is a separate key on that page.
    OnClick(Frame_Back, [this] { SelectPage(TPage::MainMenu); });
    OnClick(Frame_Home, [this] { SelectPage(TPage::MainMenu); });
}

// Builds the reactor selection: a row of four keys, an information box for one reactor and the key
// that opens its management. The box shows a chain from engine through turbine to output, each
// part with its own indicator or label so that it can be updated alone.
void TWindow::BuildReactorsPage()
{
    Page_Reactors = NewInnerPage();
    QBoxLayout* page = VBox(Page_Reactors, 12, 8);
    page->addWidget(Text(Page_Reactors, QStringLiteral("Administrare reactoare"), 40, true));
    page->addWidget(Rule(Page_Reactors));
    page->addWidget(Text(Page_Reactors, QStringLiteral("Selectie"), 20));
    QBoxLayout* row = NestedHBox(page, 12);
    for (int i = 1; i <= 4; ++i) {
        CButton* button = NewButton(Page_Reactors, QStringLiteral("[ >> RE_0%1 ]").arg(i));
        // The tag carries the reactor number from 1 to 4, so a handler can tell the keys apart
        // without reading their captions. The position in ReactorButtons is one lower: the key
        // tagged 1 is at index 0.
        button->setProperty("Tag", i);
        ReactorButtons.append(button);
        row->addWidget(button);
    }
    row->addStretch();

    Panel16 = new TBox(Page_Reactors, Black, Lime, 2);
    QBoxLayout* info = VBox(Panel16, 12, 10);
    QBoxLayout* heading = NestedHBox(info, 0);
    heading->addWidget(Text(Panel16, QStringLiteral("REACTOR R_0 "), 20, true));
    // The number is a label of its own behind the fixed text "REACTOR R_0 ", so selecting another
    // reactor only needs this one digit replaced. The manage page builds its title in the same
    // way.
    Label74 = Text(Panel16, QStringLiteral("1"), 20, true);
    heading->addWidget(Label74);
    heading->addStretch();
    QBoxLayout* flow = NestedHBox(info, 8);
    // Black on the lime or red box: white would vanish into the lime.
    Label80 = Text(Panel16, QStringLiteral("MR_ENG"), 16, true, Black);
    // A label is transparent by default. With this set it fills itself with the Window colour of
    // its palette, so the box is recoloured by changing that one role.
    Label80->setAutoFillBackground(true);
    QPalette engine = Label80->palette();
    engine.setColor(QPalette::Window, Lime);
    // palette() returned a copy, so the new colour takes effect only when the copy is set again.
    Label80->setPalette(engine);
    // This is a plain Qt margin in real pixels; it does not go through the design-pixel helpers.
    Label80->setMargin(6);
    flow->addWidget(Label80, 0, Qt::AlignVCenter);
    flow->addWidget(Text(Panel16, QStringLiteral("-->"), 16), 0, Qt::AlignVCenter);
    QBoxLayout* turbine = NestedVBox(flow, 4);
    Panel19 = new TBox(Panel16, Black, Lime, 2);
    SetDesignFixedSize(Panel19, 64, 64);
    CImage1 = NewIndicator(Panel19, QStringLiteral("turbine.gif"), 200, 48);
    Label121 = Text(Panel16, QStringLiteral("DESCHIS"), 16);
    turbine->addWidget(Panel19, 0, Qt::AlignHCenter);
    turbine->addWidget(Label121, 0, Qt::AlignHCenter);
    for (const char* part : {"->", "P_SR", "->"})
        flow->addWidget(Text(Panel16, QString::fromLatin1(part), 16), 0, Qt::AlignVCenter);
    QBoxLayout* output = NestedVBox(flow, 4);
    Panel23 = new TBox(Panel16, Black, Lime, 2);
    SetDesignFixedSize(Panel23, 64, 64);
    CImage3 = NewIndicator(Panel23, QStringLiteral("output.gif"), 100, 48);
    Label122 = Text(Panel16, QStringLiteral("0,00MW"), 16);
    output->addWidget(Panel23, 0, Qt::AlignHCenter);
    output->addWidget(Label122, 0, Qt::AlignHCenter);
    flow->addStretch();
    page->addWidget(Panel16);
    page->addStretch();
    Btn_Manage = NewButton(Page_Reactors, QStringLiteral("GESTIONARE REACTOR"));
    page->addWidget(Btn_Manage, 0, Qt::AlignLeft);
    // Box and key start hidden, so the page opens with nothing but the selection row. They keep
    // their places in the layout and appear in the right order when shown.
    Panel16->hide();
    Btn_Manage->hide();

    OnClick(Btn_Manage, [this] { SelectPage(TPage::PageReactor); });
}

// Builds the management view of one reactor: the plant diagram on the left and the panel with the
// controls on the right. All the component frames of the diagram start red and the readings start
// at their idle values.
void TWindow::BuildManagePage()
{
    Page_Manage = NewInnerPage();
    QBoxLayout* page = VBox(Page_Manage, 8, 6);
    QBoxLayout* title = NestedHBox(page, 0);
    Manage_Back = NewButton(Page_Manage, QStringLiteral("<-"));
    SetDesignFixedSize(Manage_Back, 48, 32);
    title->addWidget(Manage_Back);
    title->addSpacing(12);
    title->addWidget(Text(Page_Manage, QStringLiteral("Reactor R"), 27, true));
    Label101 = Text(Page_Manage, QStringLiteral("1"), 27, true);
    title->addWidget(Label101);
    title->addWidget(Text(Page_Manage, QStringLiteral("_C"), 27, true));
    // Together with the fixed texts the two number labels form a title such as "Reactor R1_C1";
    // only the digits have to be changed for another selection.
    Label103 = Text(Page_Manage, QStringLiteral("1"), 27, true);
    title->addWidget(Label103);
    title->addStretch();
    page->addWidget(Rule(Page_Manage));

    QBoxLayout* body = NestedHBox(page, 12);
    auto* diagram = new QWidget(Page_Manage);
    // The diagram uses five columns. Row 0 is the heading, row 1 the control rods above the
    // reactor, row 2 runs pumps, arrows, reactor, arrows, pumps from column 0 to 4, row 3 is the
    // arrow down, row 4 the turbine and power boxes across columns 1 to 3, and row 5 the
    // temperature. Moving a part means keeping column 2 as the axis through the reactor.
    auto* grid = new QGridLayout(diagram);
    grid->setContentsMargins(0, 0, 0, 0);
    SetDesignSpacing(grid, 6);
    grid->addWidget(Text(diagram, QStringLiteral("DIAGRAMA"), 20, true), 0, 0, 1, 5);

    // Builds one pump group in row 2. The frame and the speed label are passed as references to
    // the member pointers, so the call fills in the window's fields for that group.
    const auto pumpColumn = [&](const QString& name, TBox*& frame, QLabel*& speed, int column) {
        auto* box = new QWidget(diagram);
        QBoxLayout* v = VBox(box, 0, 4);
        v->addWidget(Text(box, name, 16, true), 0, Qt::AlignHCenter);
        speed = Text(box, QStringLiteral("0RPM"), 16);
        v->addWidget(speed, 0, Qt::AlignHCenter);
        frame = new TBox(box, Black, Red, 2);
        SetDesignFixedSize(frame, 64, 64);
        v->addWidget(frame, 0, Qt::AlignHCenter);
        grid->addWidget(box, 2, column, Qt::AlignCenter);
    };
    // The pair of arrows between a pump group and the reactor: aqua pointing right above red
    // pointing left, the same on both sides.
    const auto arrows = [&](int column) {
        auto* box = new QWidget(diagram);
        QBoxLayout* v = VBox(box, 0, 2);
        v->addWidget(Text(box, QStringLiteral("-->"), 16, true, Aqua));
        v->addWidget(Text(box, QStringLiteral("<--"), 16, true, Red));
        grid->addWidget(box, 2, column, Qt::AlignCenter);
    };
    pumpColumn(QStringLiteral("PMP_1-4"), Panel34, Label107, 0);
    // The indicator is placed inside the frame that pumpColumn has just created, so this has to
    // follow that call. The same holds for the second pump group below.
    CImage7 = NewIndicator(Panel34, QStringLiteral("pump.gif"), 100, 48);
    arrows(1);

    auto* top = new QWidget(diagram);
    QBoxLayout* topBox = VBox(top, 0, 2);
    Panel32 = new TBox(top, Black, Red, 2);
    SetDesignFixedSize(Panel32, 64, 64);
    CImage10 = NewIndicator(Panel32, QStringLiteral("reactor.png"), 100, 48);
    topBox->addWidget(Panel32, 0, Qt::AlignHCenter);
    QBoxLayout* rods = NestedHBox(topBox, 6);
    rods->addWidget(Text(top, QStringLiteral("CH_ROD"), 16));
    Label116 = Text(top, QStringLiteral("0"), 16);
    rods->addWidget(Label116);
    grid->addWidget(top, 1, 2, Qt::AlignCenter);

    Panel36 = new TBox(diagram, Black, Red, 3);
    QBoxLayout* reactor = VBox(Panel36, 10, 2);
    Label88 = Text(Panel36, QStringLiteral("R"), 40, true);
    Label113 = Text(Panel36, QStringLiteral("27,00 C"), 16, false, Orange);
    reactor->addWidget(Label88, 0, Qt::AlignHCenter);
    reactor->addWidget(Label113, 0, Qt::AlignHCenter);
    grid->addWidget(Panel36, 2, 2, Qt::AlignCenter);

    arrows(3);
    pumpColumn(QStringLiteral("PMP_5-8"), Panel25, Label100, 4);
    CImage4 = NewIndicator(Panel25, QStringLiteral("pump.gif"), 100, 48);

    grid->addWidget(Text(diagram, QStringLiteral("v"), 20, true), 3, 2, Qt::AlignCenter);
    auto* out = new QWidget(diagram);
    QBoxLayout* outRow = HBox(out, 0, 8);
    Panel27 = new TBox(out, Black, Red, 2);
    QBoxLayout* trb = VBox(Panel27, 8, 2);
    trb->addWidget(Text(Panel27, QStringLiteral("TRB"), 16, true));
    trb->addWidget(Text(Panel27, QStringLiteral("OUT:100%"), 16));
    CImage5 = NewIndicator(Panel27, QStringLiteral("turbine.gif"), 200, 40);
    outRow->addWidget(Panel27);
    outRow->addWidget(Text(out, QStringLiteral("-->"), 16, true, Yellow));
    Panel29 = new TBox(out, Black, Red, 2);
    QBoxLayout* pwr = VBox(Panel29, 8, 2);
    pwr->addWidget(Text(Panel29, QStringLiteral("PWR"), 16, true));
    Label92 = Text(Panel29, QStringLiteral("0,00MW"), 16);
    pwr->addWidget(Label92);
    CImage6 = NewIndicator(Panel29, QStringLiteral("output.gif"), 100, 40);
    outRow->addWidget(Panel29);
    grid->addWidget(out, 4, 1, 1, 3, Qt::AlignCenter);

    // Created without a parent: addLayout below hands it to the grid, which then owns it. The
    // labels in it already have the diagram as their parent.
    QBoxLayout* temp = new QHBoxLayout;
    temp->addWidget(Text(diagram, QStringLiteral("Temp. comp:"), 16));
    Label111 = Text(diagram, QStringLiteral("0,00 C"), 16, false, Red);
    temp->addWidget(Label111);
    temp->addStretch();
    grid->addLayout(temp, 5, 0, 1, 5);
    // Row 6 is empty and takes all the spare height, which keeps the rows above packed together at
    // the top instead of spread over the page.
    grid->setRowStretch(6, 1);
    // With 3 here and 2 for the panel, the diagram gets about three fifths of the width as far as
    // the minimum sizes allow.
    body->addWidget(diagram, 3);

    auto* panel = new TBox(Page_Manage, Black, Lime, 2);
    QBoxLayout* controls = VBox(panel, 10, 8);
    Label104 = Text(panel, QStringLiteral("Nimic selectat"), 20, true);
    Label104->setWordWrap(true);
    controls->addWidget(Label104);
    controls->addWidget(Rule(panel, 20));
    Manage_HintSelect = Wrapped(panel, QStringLiteral("Selecteaza o componenta a reactorului pentru a o gestiona. Fa click pe aceasta!"));
    Manage_HintStart = Wrapped(panel, QStringLiteral("Selecteaza reactorul si activeaza-l pentru a incepe."));
    controls->addWidget(Manage_HintSelect);
    controls->addWidget(Manage_HintStart);
    // Pushes the keys to the bottom of the panel, where they stay whether or not the hints above
    // are visible.
    controls->addStretch();
    Btn_Increase = NewButton(panel, QStringLiteral("CRESTERE (++)"));
    // The sign gives the direction of the step: 1 raises and -1 lowers, so the tag can be used
    // directly as the amount to add.
    Btn_Increase->setProperty("Tag", 1);
    Btn_Decrease = NewButton(panel, QStringLiteral("SCADERE (--)"));
    Btn_Decrease->setProperty("Tag", -1);
    Btn_Activate = NewButton(panel, QStringLiteral("ACTIVARE"));
    Btn_Deactivate = NewButton(panel, QStringLiteral("DEZACTIVARE"));
    for (CButton* button : {Btn_Increase, Btn_Decrease, Btn_Activate, Btn_Deactivate}) {
        SetDesignFixedWidth(button, 220);
        controls->addWidget(button);
    }
    body->addWidget(panel, 2);

    // Goes one level up to the reactor list, unlike the frame's own keys, which go to the main
    // menu.
    OnClick(Manage_Back, [this] { SelectPage(TPage::PageStatus); });
}

// Builds the log page: a heading and a list that fills the rest of the page.
void TWindow::BuildLogsPage()
{
    Page_Logs = NewInnerPage();
    QBoxLayout* page = VBox(Page_Logs, 12, 8);
    page->addWidget(Text(Page_Logs, QStringLiteral("Loguri"), 40, true));
    page->addWidget(Rule(Page_Logs));
    ListBox1 = new QListWidget(Page_Logs);
    ListBox1->setFrameShape(QFrame::NoFrame);
    // The list is for reading only as far as the keyboard goes: Tab passes it by and stays on the
    // keys.
    ListBox1->setFocusPolicy(Qt::NoFocus);
    // The view measures one row and uses that height for all of them, which is faster for long
    // logs but requires each entry to be as high as the others. Do not add entries of several
    // lines without removing this.
    ListBox1->setUniformItemSizes(true);
    SetDesignFont(ListBox1, 16);
    QPalette palette = ListBox1->palette();
    // Lime would vanish into the green rows: the lines are black on green.
    palette.setColor(QPalette::Base, ListGreen);
    palette.setColor(QPalette::Text, Black);
    ListBox1->setPalette(palette);
    // The minimum row height is in real pixels, since a style sheet does not know the design
    // scale.
    ListBox1->setStyleSheet(QStringLiteral("QListWidget::item { min-height: 24px; }"));
    page->addWidget(ListBox1, 1);
}

// Builds the camera page: the picture area on the left, and on the right the number of the camera
// above a column of keys.
void TWindow::BuildCamerasPage()
{
    Page_CCTV = NewInnerPage();
    QBoxLayout* page = HBox(Page_CCTV, 8, 12);
    PanVideo = new TBox(Page_CCTV, Black, Lime, 2);
    // Without margins, the content of the box reaches right up to its frame. At first this is only
    // the loading text, centred over the whole area.
    QBoxLayout* video = VBox(PanVideo, 0, 0);
    Cam_Loading = Text(PanVideo, QStringLiteral("Se incarca feedul live..."), 20);
    Cam_Loading->setAlignment(Qt::AlignCenter);
    video->addWidget(Cam_Loading);
    // The picture takes all the width that the 190 wide column of keys leaves.
    page->addWidget(PanVideo, 1);

    QBoxLayout* side = NestedVBox(page, 10);
    QBoxLayout* number = NestedHBox(side, 4);
    number->addWidget(Text(Page_CCTV, QStringLiteral("CAM_0"), 27, true));
    Cam_Number = Text(Page_CCTV, QStringLiteral("1"), 27, true);
    number->addWidget(Cam_Number);
    number->addStretch();
    for (int i = 1; i <= 4; ++i) {
        CButton* button = NewButton(Page_CCTV, QStringLiteral("[ >> C_00%1 ]").arg(i));
        button->setProperty("Tag", i);
        SetDesignFixedWidth(button, 190);
        CameraButtons.append(button);
        side->addWidget(button);
        // The number is captured by value, because the loop variable no longer exists when the key
        // is pressed. The keys thus call LoadCamera with 1 to 4, the same numbers as in their
        // tags.
        OnClick(button, [this, i] { LoadCamera(i); });
    }
    Cam_Rule = NewButton(Page_CCTV, QStringLiteral("==========================="));
    Cam_Rule->Pen()->SetColor(Black);
    // Small enough that all 27 signs fit the column of camera keys.
    SetDesignFont(Cam_Rule, 13, true);
    SetDesignFixedWidth(Cam_Rule, 190);
    side->addWidget(Cam_Rule);
    side->addStretch();
    // The rule under the camera keys is itself a key: although it has no visible frame, pressing
    // it returns to the main menu.
    OnClick(Cam_Rule, [this] { SelectPage(TPage::MainMenu); });
}

// Builds the task page, which shows the current objective in one large wrapped text and offers the
// access list below it.
void TWindow::BuildMyTaskPage()
{
    Page_MyTask = NewInnerPage();
    QBoxLayout* page = VBox(Page_MyTask, 12, 8);
    page->addWidget(Text(Page_MyTask, QStringLiteral("MyTask"), 53, true));
    page->addWidget(Text(Page_MyTask, QStringLiteral("Manager de obiective - v1.0"), 16));
    page->addWidget(Rule(Page_MyTask));
    page->addWidget(Text(Page_MyTask, QStringLiteral("Obiectiv:"), 27, true));
    QBoxLayout* objective = NestedHBox(page, 16);
    // Top alignment keeps the large sign at the first line when the objective wraps onto several
    // lines.
    objective->addWidget(Text(Page_MyTask, QStringLiteral(">"), 80, true), 0, Qt::AlignTop);
    Label37 = Wrapped(Page_MyTask, QString(), 27);
    // Gives the objective the whole width beside the sign. Its label starts empty, so without the
    // stretch factor there would be no reason for the row to reserve that space.
    objective->addWidget(Label37, 1);
    page->addStretch();
    Btn_AccessList = NewButton(Page_MyTask, QStringLiteral("[ >> ACCES LISTA ]"));
    page->addWidget(Btn_AccessList, 0, Qt::AlignLeft);
}

// Builds the about page. Its sources are ordinary terminal keys restyled to look like lines of
// text, one for each entry of the list below, so adding a source only means adding an entry there.
void TWindow::BuildAboutPage()
{
    Page_About = NewInnerPage();
    QBoxLayout* page = VBox(Page_About, 12, 6);
    page->addWidget(Text(Page_About, QStringLiteral("Despre Reactorium"), 40, true));
    Label66 = Text(Page_About, QStringLiteral("Versiunea X"), 16);
    page->addWidget(Label66);
    page->addWidget(Wrapped(Page_About, QStringLiteral("Un joc de Tarvel Software: idee, programare, grafica si sunet.")));
    page->addWidget(Text(Page_About, QStringLiteral("Surse:"), 20, true));
    const QStringList links = {
        QStringLiteral("https://www.youtube.com/results?search_query=chernobyl+1986+documentary"),
        QStringLiteral("https://archive.org/search?query=chernobyl+1986"),
        QStringLiteral("https://ro.wikipedia.org/wiki/Accidentul_nuclear_de_la_Cernob%C3%AEl"),
    };
    for (const QString& link : links) {
        CButton* button = NewButton(Page_About, link);
        // Takes away the frame that NewButton has set, so the keys read as links. The mouse and
        // focus colours remain and show that they can be pressed.
        button->setProperty("tavDesignPen", 0);
        button->SetAllignment(Qt::AlignLeft);
        // The width still comes from 8 design pixels a character at size 16: the first link has 71
        // characters and gets 71 * 8 + 40 = 608. At size 13 the text fits into that with room to
        // spare.
        SetDesignFont(button, 13, false);
        SetDesignFixedHeight(button, 26);
        SourceLinks.append(button);
        page->addWidget(button);
        // The lambda keeps its own copy of the text, since the list is gone once this method
        // returns. The link opens in the system's default browser, outside the game.
        OnClick(button, [link] { QDesktopServices::openUrl(QUrl(link)); });
    }
    QBoxLayout* time = NestedHBox(page, 8);
    time->addWidget(Text(Page_About, QStringLiteral("Timp de lucru:"), 20, true));
    time->addWidget(Text(Page_About, QStringLiteral("28h"), 20));
    time->addStretch();
    page->addWidget(Wrapped(Page_About, QStringLiteral("Unelte: C++, Qt, FFmpeg, SDL, Python, Pillow, FontForge, fontul Terminus.")));
    page->addStretch();
}

// --- shutdown, end of day, death, ending -------------------------------------------------------

void TWindow::BuildShutdownPage()
{
    Page_ShutDown = NewPage();
    FPages[int(TPage::ShuttingDown)] = Page_ShutDown;
    QBoxLayout* page = VBox(Page_ShutDown, 0, 4);
    Shut_Heading = Text(Page_ShutDown, QStringLiteral("DUZIZO_ZORI SYSTEM DE OPERARE"), 53, true);
    Shut_Heading->setWordWrap(true);
    Shut_Version = Text(Page_ShutDown, QStringLiteral("Versiunea 0.4.55. - VoVOR"));
    // One container for the text and its dots, so the line is revealed as a single item.
    Shut_Status = new QWidget(Page_ShutDown);
    QBoxLayout* status = HBox(Shut_Status, 0, 0);
    status->addWidget(Text(Shut_Status, QStringLiteral("Se opreste sistemul de operare")));
    status->addWidget(Text(Shut_Status, QStringLiteral("...")));
    status->addStretch();
    page->addWidget(Shut_Heading);
    page->addWidget(Shut_Version);
    page->addWidget(Shut_Status);
    page->addStretch();
    CProgress2 = new CProgress(Page_ShutDown);
    ConfigureTerminalProgress(CProgress2, true);
    page->addWidget(CProgress2);
}

// Builds the page at the end of a day with its three keys, and two overlays that lie above it: the
// question before quitting and the animation after saving.
void TWindow::BuildActionPage()
{
    Page_Action = NewPage();
    FPages[int(TPage::ActionPage)] = Page_Action;
    QBoxLayout* page = VBox(Page_Action, 0, 12);
    // One part of the free height goes above the text and two go below the keys, which places the
    // block in the upper part of the page.
    page->addStretch(1);
    QLabel* done = Text(Page_Action, QStringLiteral("Ziua sa terminat!"), 53, true);
    done->setAlignment(Qt::AlignCenter);
    page->addWidget(done);
    QLabel* rest = Wrapped(Page_Action, QStringLiteral("Bucurate de o zi plina cu odihna pana maine!"), 20);
    rest->setAlignment(Qt::AlignCenter);
    page->addWidget(rest);
    page->addSpacing(20);
    Btn_SaveGame = NewButton(Page_Action, QStringLiteral("SALVARE JOC"));
    Btn_NextDay = NewButton(Page_Action, QStringLiteral("ZIUA URMATOARE"));
    Btn_QuitDay = NewButton(Page_Action, QStringLiteral("INCHIDERE JOC"));
    // Replaces the focus glyph that NewButton has set. This only chooses the glyph; eventFilter
    // switches the icon on when the key gets the focus, so each of these keys shows its own symbol
    // then.
    Btn_SaveGame->SetBSegoeIcon(IconText(Glyph::Save));
    Btn_NextDay->SetBSegoeIcon(IconText(Glyph::Next));
    Btn_QuitDay->SetButtonIcon(CButtonIcon::cicNo);
    for (CButton* button : {Btn_SaveGame, Btn_NextDay, Btn_QuitDay}) {
        SetDesignFixedWidth(button, 320);
        page->addWidget(button, 0, Qt::AlignHCenter);
    }
    page->addStretch(2);

    // Full-page confirmation of "INCHIDERE JOC".
    Action_QuitOverlay = new TBox(Page_Action, Black, Lime, 3);
    QBoxLayout* quit = VBox(Action_QuitOverlay, 40, 14);
    quit->addStretch();
    // Two centred lines that differ only in text and size: the title at 53 and the question at 27.
    for (auto [text, px] : {std::pair{QStringLiteral("INCHIDERE JOC"), 53}, std::pair{QStringLiteral("Sunteti sigur?"), 27}}) {
        QLabel* label = Text(Action_QuitOverlay, text, px, true);
        label->setAlignment(Qt::AlignCenter);
        quit->addWidget(label);
    }
    CButton* sure = NewButton(Action_QuitOverlay, QStringLiteral("DA, SUNT SIGUR"));
    sure->SetButtonIcon(CButtonIcon::cicNo);
    CButton* notSure = NewButton(Action_QuitOverlay, QStringLiteral("DEFAPT, MAM RAZGANDIT"));
    for (CButton* button : {sure, notSure}) {
        SetDesignFixedWidth(button, 360);
        quit->addWidget(button, 0, Qt::AlignHCenter);
    }
    QLabel* remember = Text(Action_QuitOverlay, QStringLiteral("Nu uitati sa va salvati progresul!"), 16);
    remember->setAlignment(Qt::AlignCenter);
    quit->addWidget(remember);
    quit->addStretch();
    // Hidden explicitly, since it would otherwise appear together with the page and cover its
    // keys.
    Action_QuitOverlay->hide();

    // The save animation's overlay: the icon spirals over it.
    Panel11 = new TBox(Page_Action, Black);
    Label44 = new QLabel(IconText(Glyph::Save), Panel11);
    QFont icon(QStringLiteral("Segoe Fluent Icons"));
    // The size is set directly on the font in real pixels rather than through SetDesignFont, so it
    // does not follow the design scale by itself.
    icon.setPixelSize(133);
    Label44->setFont(icon);
    SetTextColor(Label44, Lime);
    Label44->setAlignment(Qt::AlignCenter);
    Action_Saved = Text(Panel11, QStringLiteral("Salvat!"), 27, true);
    // Hidden separately from the panel, so showing the panel starts with the icon alone and the
    // word can follow later.
    Action_Saved->hide();
    Panel11->hide();

    OnClick(Btn_NextDay, &TWindow::BootUp);
    OnClick(Btn_QuitDay, [this] {
        Action_QuitOverlay->show();
        // Panel11 is created later and therefore lies above this overlay by default; raising it
        // puts the question on top of everything else on the page.
        Action_QuitOverlay->raise();
    });
    OnClick(sure, &TWindow::CloseGame);
    OnClick(notSure, [this] { Action_QuitOverlay->hide(); });
}

// Builds the screen after an explosion. DiedItems holds its four texts and three keys in the order
// from top to bottom, and the layout is filled from that list, so the order of reveal and the
// order on the page cannot drift apart.
void TWindow::BuildDiedPage()
{
    Page_Died = NewPage();
    FPages[int(TPage::Died)] = Page_Died;
    QBoxLayout* page = VBox(Page_Died, 20, 8);
    // The order matters: it is the order in which the items are added to the page. A new text
    // belongs in this list at the place where it should appear.
    DiedItems = {
        Text(Page_Died, QStringLiteral(":("), 187),
        Text(Page_Died, QStringLiteral("O EROARE A FOST INTAMPINATA"), 40, true),
        Wrapped(Page_Died, QStringLiteral("Se pare ca tot complexul electric Chernobil a explodat din cauza unei erori tehnice..."), 20),
        Text(Page_Died, QStringLiteral("OPTIUNI DISPONIBILE COMPUTATE:"), 20, true),
    };
    Btn_Retry = NewButton(Page_Died, QStringLiteral("REINCEARCA"));
    Btn_Retry->SetBSegoeIcon(IconText(Glyph::Retry));
    Btn_SkipDay = NewButton(Page_Died, QStringLiteral("SARI LA ZIUA URMATOARE"));
    Btn_SkipDay->SetBSegoeIcon(IconText(Glyph::Next));
    CButton* quit = NewButton(Page_Died, QStringLiteral("INCHIDERE JOC"));
    quit->SetButtonIcon(CButtonIcon::cicNo);
    for (CButton* button : {Btn_Retry, Btn_SkipDay, quit}) {
        SetDesignFixedWidth(button, 380);
        DiedItems.append(button);
    }
    for (QWidget* item : DiedItems) {
        // Keys keep their width of 380 and stand at the left edge. Texts are added without
        // alignment, so they take the full width, which the wrapped one needs for its line breaks.
        if (qobject_cast<CButton*>(item))
            page->addWidget(item, 0, Qt::AlignLeft);
        else
            page->addWidget(item);
    }
    page->addStretch();
    OnClick(quit, &TWindow::CloseGame);
}

// Builds the final page with the logo, the closing words and a key to quit.
void TWindow::BuildEndingPage()
{
    Page_Ending = NewPage();
    FPages[int(TPage::Ending)] = Page_Ending;
    QBoxLayout* page = VBox(Page_Ending, 20, 16);
    page->addWidget(Picture(Page_Ending, QStringLiteral(":/game/images/logo_ending.png"), 480, 160), 0, Qt::AlignHCenter);
    QLabel* end = Text(Page_Ending, QStringLiteral("Sfarsit!"), 107, true);
    end->setAlignment(Qt::AlignCenter);
    QLabel* words = Wrapped(Page_Ending,
                            QStringLiteral("Acesta a fost sfarsitul acestei experiente interactive. Si intradevar, "
                                           "sfarsitul facilitati electrice nucleare, Chernobil. Multumesc ca te-ai jucat!"),
                            20);
    words->setAlignment(Qt::AlignCenter);
    CButton* quit = NewButton(Page_Ending, QStringLiteral("INCHIDERE JOC"));
    quit->SetButtonIcon(CButtonIcon::cicNo);
    SetDesignFixedWidth(quit, 320);
    // The logo is not in the list, so it is not among the items that can be revealed one by one
    // from it.
    EndingItems = {end, words, quit};
    page->addWidget(end);
    page->addWidget(words);
    page->addWidget(quit, 0, Qt::AlignHCenter);
    page->addStretch();
    OnClick(quit, &TWindow::CloseGame);
}

// --- overlays -------------------------------------------------------------------------------

void TWindow::BuildOverlays()
{
    Box_Dialog = new TBox(this, Black, Lime, 3);
    QBoxLayout* dialog = VBox(Box_Dialog, 20, 12);
    QLabel* heading = Text(Box_Dialog, QStringLiteral("<< ATENTIE >>"), 27, true);
    heading->setAlignment(Qt::AlignCenter);
    dialog->addWidget(heading);
    Label15 = Wrapped(Box_Dialog, QString(), 20);
    Label15->setAlignment(Qt::AlignCenter);
    // Keeps the box at a steady size for short messages; longer ones wrap and can make it grow.
    SetDesignMinimumHeight(Label15, 100);
    dialog->addWidget(Label15);
    Btn_DialogOk = NewButton(Box_Dialog, QStringLiteral("AM INTELES"));
    Btn_DialogOk->SetButtonIcon(CButtonIcon::cicYes);
    SetDesignFixedWidth(Btn_DialogOk, 240);
    dialog->addWidget(Btn_DialogOk, 0, Qt::AlignHCenter);
    Box_Dialog->hide();
    OnClick(Btn_DialogOk, [this] { Box_Dialog->hide(); });

    Panel20 = new TBox(this, Black, White, 2);
    QBoxLayout* bar = HBox(Panel20, 10, 12);
    auto* icon = new TBox(Panel20, Black, Lime, 2);
    SetDesignFixedSize(icon, 56, 56);
    CImage2 = NewIndicator(icon, QStringLiteral("warning.gif"), 50, 48);
    bar->addWidget(icon);
    QBoxLayout* texts = NestedVBox(bar, 2);
    texts->addWidget(Text(Panel20, QStringLiteral("ATENTIE!"), 20, true));
    Label81 = Text(Panel20, QString(), 16);
    // Shows the message exactly as it is passed. By default a label guesses the format, and a
    // message containing something like a tag would be treated as rich text.
    Label81->setTextFormat(Qt::PlainText);
    // The message takes the bar's free width whatever its length; a longer
    // one is cut with an ellipsis when the bar slides in.
    Label81->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(Label81);
    bar->setStretchFactor(texts, 1);
    Btn_NotificationClose = NewButton(Panel20, QStringLiteral("x"));
    SetDesignFixedSize(Btn_NotificationClose, 40, 40);
    bar->addWidget(Btn_NotificationClose);
    // The bar waits above the top edge of the window, from where it can slide down into view.
    Panel20->move(0, -100);
    Panel20->hide();

    Err_line = new TBox(this, Lime);
    // The line lies above the pages, and without this attribute it would catch clicks meant for a
    // key underneath.
    Err_line->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Builds a row of tool keys for testing, made of standard Qt buttons with sizes in real pixels.
// They stand apart from the terminal's style and do not take part in the design scaling.
void TWindow::BuildDebugBar()
{
    The_DEBG = new QWidget(this);
    The_DEBG->setAutoFillBackground(true);
    QPalette palette = The_DEBG->palette();
    palette.setColor(QPalette::Window, QColor(40, 40, 40));
    // The buttons take this colour over from the bar's palette, so it does not have to be set on
    // each of them.
    palette.setColor(QPalette::ButtonText, Black);
    The_DEBG->setPalette(palette);
    auto* bar = new QHBoxLayout(The_DEBG);
    bar->setContentsMargins(4, 2, 4, 2);
    // Adds one key and connects it. The handler parameter is generic, so both methods of the
    // window and lambdas can be passed, and the returned button lets the caller keep hold of a
    // key.
    const auto add = [&](const char* caption, auto handler) {
        auto* button = new QPushButton(QString::fromLatin1(caption), The_DEBG);
        // A click on a tool key leaves the keyboard focus where it was, so testing does not
        // disturb the focus highlight of the terminal's keys.
        button->setFocusPolicy(Qt::NoFocus);
        bar->addWidget(button);
        connect(button, &QPushButton::clicked, this, handler);
        return button;
    };
    add("D_EDIT", &TWindow::DebugDayJump);
    add("T_EDIT", &TWindow::DebugTaskJump);
    add("PAGE", &TWindow::DebugPageJump);
    // The only key whose pointer is kept, so that it can still be reached after this method.
    Debug_Anim = add("ANIM", &TWindow::DebugToggleWaits);
    // Sets the state of the reactor at index 1 directly: online with no rods, without going
    // through the controls of the manage page.
    add("DEBG_1", [this] {
        Reactors[1].Online = true;
        Reactors[1].Rods = 0;
    });
    add("DEBG_2", [this] { PushNotification(QStringLiteral("no!"), false); });
    add("HIDE", [this] { The_DEBG->hide(); });
    bar->addStretch();
}
