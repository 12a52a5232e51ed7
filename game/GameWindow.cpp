// The terminal: creation, the page switch, waits, closing and the state hooks
// the other parts of the game build on. The pages themselves are built in
// GameWindow.Pages.cpp and shown by the sequences of GameWindow.Sequences.cpp.
#include "game/GameWindow.h"

#include "components/Tav.Animation.h"
#include "components/Tav.Visual.Button.h"
#include "components/Tav.Visual.Progress.h"
#include "game/EngineGlobal.h"
#include "game/TerminalLayout.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>

using namespace Terminal;

namespace {

const QString Version = QStringLiteral("Versiunea 1.0.0");

// A page fills the terminal with this margin (the title screen keeps only the left one).
constexpr int PageMargin = 20;

// The timer comes back stopped, and its owner deletes it as its Qt parent. Callers start it when
// they need it.
QTimer* NewTimer(QObject* owner, const char* name, int intervalMs)
{
    auto* timer = new QTimer(owner);
    timer->setObjectName(QString::fromLatin1(name));
    timer->setInterval(intervalMs);
    return timer;
}

} // namespace

TWindow::TWindow(QWidget* parent)
    : QWidget(parent)
{
    LoadGameFonts();
    setWindowTitle(QStringLiteral("Form1"));
    setAttribute(Qt::WA_StyledBackground, true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Black);
    palette.setColor(QPalette::WindowText, Lime);
    setPalette(palette);
    setAutoFillBackground(true);
    SetDesignFont(this, 27);
    // Qt holds back the resize event of a widget that is not shown yet, so Relayout does not run
    // here, while the page pointers are still null.
    resize(DesignWidth, DesignHeight);

    // The timers and animations come first because later steps use them: NotificationAnim is given
    // its panel below, and LoadDay stops and starts TaskMonitor.
    BuildTimers();
    // One slot for each TPage value. A slot that stays nullptr means a black page, and Pages()
    // skips it.
    FPages.resize(TPageLast + 1, nullptr);
    BuildTitlePage();
    BuildBootPage();
    BuildDayPage();
    BuildMenuPage();
    BuildInnerFrame();
    BuildReactorsPage();
    BuildManagePage();
    BuildLogsPage();
    BuildCamerasPage();
    BuildMyTaskPage();
    BuildAboutPage();
    BuildShutdownPage();
    BuildActionPage();
    BuildDiedPage();
    BuildEndingPage();
    BuildOverlays();
    BuildDebugBar();
    NotificationAnim->SetComponent(Panel20);
    ConnectTasks();
    ConnectReactors();
    ConnectNotifications();
    ConnectSave();
    for (QWidget* page : Pages())
        page->hide();

    // Creation steps.
    The_DEBG->setVisible(DebugMode);
    // Must be set before LoadDay, which writes the day's date to the labels in this locale.
    RomanianFormat = QLocale(QStringLiteral("ro_RO"));
    SaveFolder = MakeSaveFolder();
    LoadDay(0);  // the title screen runs on top of the first day's state
    Err_line->raise();
    Label50->setText(Version);
    Label66->setText(Version);
    VideoPlaybackStart();  // returns at once: no camera is selected yet

    // Called directly because the held-back resize event comes only when the window is shown. It
    // needs every page and overlay to exist.
    Relayout();
}

TWindow::~TWindow()
{
    // The timers and animations are children of the window and are deleted only by the base class
    // destructor, so they can still be stopped here.
    CloseQuery();
}

// Creates every timer and animation but starts only three timers. NotifDelay and
// NotificationProcessor get no handler here.
void TWindow::BuildTimers()
{
    AnLine = NewTimer(this, "AnLine", 10);
    BootCnt = NewTimer(this, "BootCnt", 1000);
    BootSect = NewTimer(this, "BootSect", 500);
    BackSoundFXCheck = NewTimer(this, "BackSoundFXCheck", 1);
    ProcessTemps = NewTimer(this, "ProcessTemps", 1000);
    PageCountdown = NewTimer(this, "PageCountdown", 1000);
    TaskMonitor = NewTimer(this, "TaskMonitor", 10);
    NotifDelay = NewTimer(this, "NotifDelay", 2000);
    NotificationProcessor = NewTimer(this, "NotificationProcessor", 1);
    CamLoader = NewTimer(this, "CamLoader", 1);

    connect(AnLine, &QTimer::timeout, this, &TWindow::AnLineTimer);
    connect(BootCnt, &QTimer::timeout, this, &TWindow::BootCntTimer);
    connect(BootSect, &QTimer::timeout, this, &TWindow::BootSectTimer);
    connect(BackSoundFXCheck, &QTimer::timeout, this, &TWindow::BackSoundFXCheckTimer);
    connect(ProcessTemps, &QTimer::timeout, this, &TWindow::ProcessTempsTimer);
    connect(PageCountdown, &QTimer::timeout, this, &TWindow::PageCountdownTimer);
    connect(TaskMonitor, &QTimer::timeout, this, &TWindow::TaskMonitorTimer);
    connect(CamLoader, &QTimer::timeout, this, &TWindow::CamLoaderTimer);

    // TaskMonitor is not started with these: LoadDay does it, once the task state has been reset.
    AnLine->start();
    ProcessTemps->start();
    PageCountdown->start();

    Date_Anim = new TIntAnim(this);
    Date_Anim->setObjectName(QStringLiteral("Date_Anim"));
    Date_Anim->SetDelay(1);
    Date_Anim->SetDuration(6);
    Date_Anim->SetKind(TAnimationKind::Sinus);
    Date_Anim->SetStartValue(0);
    connect(Date_Anim, &TAnimationController::OnStep, this, &TWindow::DateAnimStep);
    connect(Date_Anim, &TAnimationController::OnFinish, this, &TWindow::DateAnimFinish);

    GradAnim = new TIntAnim(this);
    GradAnim->setObjectName(QStringLiteral("GradAnim"));
    GradAnim->SetDuration(5);
    GradAnim->SetKind(TAnimationKind::Linear);
    // Loops without end, so it has to be stopped explicitly: SelectPage does so on each page
    // change and CloseQuery on closing. Ending at 359 keeps the loop from showing the same angle
    // twice, as 360 and 0.
    GradAnim->SetLoop(true);
    GradAnim->SetStartValue(0);
    GradAnim->SetEndValue(359);
    connect(GradAnim, &TAnimationController::OnStep, this, &TWindow::GradAnimStep);

    NotificationAnim = new TIntAnim(this);
    NotificationAnim->setObjectName(QStringLiteral("NotificationAnim"));
    NotificationAnim->SetDuration(0.75);
    NotificationAnim->SetKind(TAnimationKind::Sinus);
    NotificationAnim->SetStartValue(-100);
    NotificationAnim->SetEndValue(0);
    NotificationAnim->SetPropertyName(QStringLiteral("Top"));

    SaveAnimation = new TFloatAnim(this);
    SaveAnimation->setObjectName(QStringLiteral("SaveAnimation"));
    SaveAnimation->SetDuration(2);
    SaveAnimation->SetKind(TAnimationKind::Sinus);
    SaveAnimation->SetStartValue(0);
    SaveAnimation->SetEndValue(360);
}

// CloseQuery stops exactly the timers in this list, so a new timer must be added here or it goes
// on ticking while the window closes.
QList<QTimer*> TWindow::Timers() const
{
    return {AnLine, BootCnt, BootSect, BackSoundFXCheck, ProcessTemps,
            PageCountdown, TaskMonitor, NotifDelay, NotificationProcessor, CamLoader};
}

// --- start-up and closing ---------------------------------------------------

void TWindow::Initialise()
{
    if (DebugMode) {
        // Replaces the first day loaded by the constructor. LoadDay leaves the page alone, so the
        // switch is a separate step.
        LoadDay(6);  // 26 April 1986
        SelectPage(TPage::MainMenu);
    } else {
        LoadMainMenu();
    }
}

void TWindow::LoadMainMenu()
{
    SelectPage(TPage::MenuScreen);
}

bool TWindow::CloseQuery()
{
    // Set before anything is stopped. The wait loops end on this flag, and LoadDay,
    // TaskMonitorTimer and MiniLine check it before they start a timer again.
    FClosing = true;
    for (QTimer* timer : Timers())
        timer->stop();
    // The animations time their steps on threads of their own: stop them too,
    // so no step reaches a window that is going away.
    Date_Anim->Stop();
    GradAnim->Stop();
    NotificationAnim->Stop();
    SaveAnimation->Stop();
    StopCameras();
    return true;
}

void TWindow::SetVisualEffects(bool enabled)
{
    // Stored first, because MiniLine reads it to decide whether the line may show.
    FVisualEffects = enabled;
    MiniLine(enabled);
}

void TWindow::CloseGame()
{
    // The application's main form is the host after the start.
    if (QWidget* host = window(); host && host != this)
        host->close();
    else
        close();
}

// --- waits and the page switch --------------------------------------------------

void TWindow::ActiveWait(int durationMs)
{
    // No events are processed either in this case, so a skipped wait gives timers and clicks no
    // chance to run.
    if (SkipWaits)
        return;
    // The duration is a minimum, since each round sleeps at least 1 ms and then handles events. If
    // a handler starts a page switch with its own waits, this loop stands still until that
    // returns, then counts its remaining rounds. Closing ends it within a round.
    for (int i = 0; i < durationMs && !FClosing; ++i) {
        QThread::msleep(1);
        QCoreApplication::processEvents();
    }
}

bool TWindow::Wait(int durationMs)
{
    ActiveWait(durationMs);
    return !FClosing;
}

// Compares the innermost switch under way with the newest one ever started. If switch 5 waits and
// a click starts 6, the list is 5, 6 and 6 carries on. When 6 returns, the list is 5 while the
// serial is still 6, so 5 is superseded. Outside any switch the answer is false.
bool TWindow::Superseded() const
{
    return !FSwitches.isEmpty() && FSwitches.last() != FSwitchSerial;
}

bool TWindow::PageWait(int durationMs)
{
    ActiveWait(durationMs);
    return !FClosing && !Superseded();
}

void TWindow::HideForReveal(const QList<TRevealStep>& steps)
{
    // A hidden element keeps its place, so nothing moves as the others appear.
    for (const TRevealStep& step : steps) {
        QSizePolicy policy = step.Widget->sizePolicy();
        if (!policy.retainSizeWhenHidden()) {
            policy.setRetainSizeWhenHidden(true);
            step.Widget->setSizePolicy(policy);
        }
        step.Widget->hide();
    }
}

bool TWindow::Reveal(const QList<TRevealStep>& steps)
{
    // Box layouts keep each group's designed order whatever was hidden and
    // shown before, so showing an element is all a step needs to do.
    HideForReveal(steps);
    for (const TRevealStep& step : steps) {
        // Matters for the first step, when the window closed or another switch ran before the
        // reveal began. For later steps PageWait has already checked this. On a false return the
        // remaining elements stay hidden.
        if (FClosing || Superseded())
            return false;
        step.Widget->show();
        // A delay of 0 processes no events, so that element is painted together with the next one
        // that has a delay.
        if (!PageWait(step.DelayMs))
            return false;
    }
    return true;
}

void TWindow::SelectPage(TPage page)
{
    if (FClosing)
        return;
    // This switch owns the screen until another one starts inside its waits.
    FSwitches.append(++FSwitchSerial);
    // Removes the entry on every way out. Nested switches return in reverse order, so the last
    // entry is then this switch's own.
    const auto done = qScopeGuard([this] { FSwitches.removeLast(); });
    StopCameras();
    Sound_Music(QString(), false);
    GradAnim->Stop();

    // Set before the pause, so PageCountdown ticks during the pause and the reveal already count
    // for the new page.
    CurrentPage = page;
    PageSeconds = 0;

    for (QWidget* panel : Pages())
        panel->hide();

    // A fixed pause that SkipWaits does not shorten.
    for (int i = 0; i < 100 && !FClosing; ++i) {
        QThread::msleep(2);
        QCoreApplication::processEvents();
    }
    if (FClosing)
        return;

    // A switch started during the pause has run to its end by now and its page is on screen, so
    // this one must not draw over it.
    if (!Superseded())
        ShowPage(page);
    if (FClosing)
        return;
    // Sent only after the page's steps are over. Events are not remembered, so a task waiting for
    // this page must be current by now to be completed.
    PostTask(TTaskID::General_OpenPage, QString::number(int(page)));
}

void TWindow::ShowPage(TPage page)
{
    switch (page) {
    case TPage::MenuScreen: ShowTitleScreen(); break;
    case TPage::Bootup: ShowBoot(); break;
    case TPage::ActionPage: ShowActionPage(); break;
    case TPage::CurrentDay: ShowCurrentDay(); break;
    case TPage::MainMenu: ShowMainMenu(); break;
    case TPage::Died: ShowDied(); break;
    case TPage::ShuttingDown: ShowShuttingDown(); break;
    case TPage::Ending: ShowEnding(); break;
    case TPage::PageStatus:
    case TPage::PageLogs:
    case TPage::PageReactor:
    case TPage::PageSecurityCam:
    case TPage::PageMyTask:
    case TPage::PageDespre: ShowInnerPage(page); break;
    case TPage::None:
    case TPage::Credits:
    case TPage::Boom:
        break;  // the terminal stays black
    }
}

void TWindow::BootUp()
{
    SelectPage(TPage::Bootup);
    // SelectPage also returns early when the window closes, hence the check. The entry follows
    // whatever was logged during the boot page's steps.
    if (!FClosing)
        AddLog(QStringLiteral("Se porneste sistemul de operare"), QStringLiteral("INITIERE"));
}

QWidget* TWindow::PagePanel(TPage page) const
{
    // A value outside the list gives nullptr instead of failing.
    return FPages.value(int(page), nullptr);
}

// A panel that stands under several TPage values is listed once, at its first place, so callers
// handle it only once.
QList<QWidget*> TWindow::Pages() const
{
    QList<QWidget*> pages;
    for (QWidget* page : FPages)
        if (page && !pages.contains(page))
            pages.append(page);
    return pages;
}

QWidget* TWindow::InnerPagePanel(TPage page) const
{
    switch (page) {
    case TPage::PageStatus: return Page_Reactors;
    case TPage::PageLogs: return Page_Logs;
    case TPage::PageReactor: return Page_Manage;
    case TPage::PageSecurityCam: return Page_CCTV;
    case TPage::PageMyTask: return Page_MyTask;
    case TPage::PageDespre: return Page_About;
    default: return nullptr;
    }
}

// --- scan line ------------------------------------------------------------------

void TWindow::MiniLine(bool status)
{
    // Without the launcher's visual effects the line stays off for the whole run.
    // Nor does it come back while the window closes (stopping the camera
    // feed on close asks for it).
    const bool on = status && FVisualEffects && !FClosing;
    Err_line->setVisible(on);
    if (on)
        AnLine->start();
    else
        AnLine->stop();
}

void TWindow::AnLineTimer()
{
    // Re-seeded from the clock on every tick, as the line's jitter always was.
    QRandomGenerator random(quint32(QDateTime::currentMSecsSinceEpoch()));
    // The upper bound is exclusive: the next tick comes after 1 to 50 ms.
    AnLine->setInterval(int(random.bounded(1, 51)));
    FLineTop += 10;
    // The position is kept in design pixels and scaled only for the comparison and the move. At
    // scale 0.5 and a height of 300, 600 still fits, but 610 gives 305 and wraps. From -100 the
    // line needs ten ticks to reach the top edge again.
    if (Scaled(FLineTop, FScale) > height())
        FLineTop = -100;
    Err_line->move(0, int(std::lround(FLineTop * FScale)));
}

// --- layout and scale -------------------------------------------------------------

void TWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Relayout();
}

void TWindow::Relayout()
{
    FScale = ScaleFor(size());
    ApplyScale(this, FScale);
    // The pen width is worked out from the stored design width each time, so repeated resizing
    // adds up no rounding errors.
    for (CButton* button : findChildren<CButton*>())
        button->Pen()->SetWidth(Scaled(button->property("tavDesignPen").toInt(), FScale));

    const int m = Scaled(PageMargin, FScale);
    const QRect inner = rect().adjusted(m, m, -m, -m);
    for (QWidget* page : Pages())
        page->setGeometry(inner);
    // Has to follow the loop, which gives every page the margin on all four sides.
    Page_MenuScreen->setGeometry(m, 0, width() - m, height());

    Err_line->setGeometry(0, int(std::lround(FLineTop * FScale)), width(), Scaled(2, FScale));
    const int debugHeight = Scaled(34, FScale);
    The_DEBG->setGeometry(0, height() - debugHeight, width(), debugHeight);
    Panel20->resize(Scaled(800, FScale), Scaled(80, FScale));
    // Only the horizontal position is set. The vertical one belongs to NotificationAnim, so a
    // resize in mid-slide does not make the bar jump.
    Panel20->move((width() - Panel20->width()) / 2, Panel20->y());
    Box_Dialog->resize(Scaled(560, FScale), Box_Dialog->sizeHint().height());
    Newgame_Diag->resize(Scaled(620, FScale), Newgame_Diag->sizeHint().height());
    // Uses the page's new size, so it must come after the loop that sets the page geometry.
    Action_QuitOverlay->setGeometry(Page_Action->rect());
    Panel11->setGeometry(Page_Action->rect());
    // Comes last because centring uses the dialog sizes set above.
    CentreDialogs();
}

void TWindow::CentreDialogs()
{
    Box_Dialog->move(width() / 2 - Box_Dialog->width() / 2, height() / 2 - Box_Dialog->height() / 2);
    // Measured in the title page, which starts one margin in from the left. With a width of 1000
    // and a margin of 20 the page's centre lies at 510 in the window, not 500.
    Newgame_Diag->move(Page_MenuScreen->width() / 2 - Newgame_Diag->width() / 2,
                       Page_MenuScreen->height() / 2 - Newgame_Diag->height() / 2);
}
