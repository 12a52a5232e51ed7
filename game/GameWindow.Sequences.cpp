// The terminal's page sequences: what each page does when it is selected, the
// boot and date timers, the title screen's colour bars and the buttons that
// move between pages.
#include "game/GameWindow.h"

#include "components/Tav.Animation.h"
#include "components/Tav.Visual.Button.h"
#include "components/Tav.Visual.Progress.h"
#include "game/EngineGlobal.h"
#include "game/TerminalLayout.h"
#include "game_media/EngineAudio.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QUrl>

using namespace Terminal;

namespace {

const QString WebsiteUrl = QStringLiteral("https://www.tarvelsoft.example/");

// The status text from the boot tick that shows it on (the timer's Tag before the tick).
QString BootStatusText(int tag)
{
    // Ticks without a text, such as 1, 3, 5 and 8, return an empty string, which BootCntTimer
    // takes as "keep the line that is there".
    switch (tag) {
    case 0: return QStringLiteral("Se initializeaza DOS (Disk Operating System)");
    case 2: return QStringLiteral("Incarcare drivere");
    case 4: return QStringLiteral("Se incarca modulele");
    case 6: return QStringLiteral("Alocare memorie");
    case 7: return QStringLiteral("Alocare memorie grafica");
    case 9: return QStringLiteral("Finalizare");
    default: return QString();
    }
}

} // namespace

// --- title screen -------------------------------------------------------------------

void TWindow::ShowTitleScreen()
{
    // A false result from a wait ends the sequence at once. The same pattern runs through the
    // other page sequences, so nothing may be placed after a wait that has to happen in every
    // case.
    if (!PageWait(500))
        return;
    Newgame_Diag->hide();

    // Done before the items are revealed, so that the load button and the save's name already show
    // their final state when they appear.
    ReadSaveForTitle();

    GradAnim->Start();
    Page_MenuScreen->show();
    Sound_Music(QStringLiteral("menu_theme"), true);

    Reveal({{Label50, 100}, {Btn_NewGame, 100}, {Btn_LoadSave, 100}, {Save_Name, 100},
            {Btn_Website, 100}, {Btn_Exit, 100}, {Label_Copyright, 100}});
}

void TWindow::GradAnimStep()
{
    // The animation counts in degrees and the colour takes a fraction: 120 gives a hue of 0.33.
    const double hue = GradAnim->CurrentValue() / 360.0;
    for (int i = 0; i < ColourBars.size(); ++i) {
        // The bars fall into three brightness groups: 0 to 3 full, 4 to 7 medium, and the rest
        // dark. All share the one hue.
        const double value = i < 4 ? 1.0 : (i < 8 ? 0.6 : 0.3);
        ColourBars[i]->SetFill(QColor::fromHsvF(hue, 1.0, value));
    }
}

// Only asks for confirmation. The current day stays loaded until NewGameConfirmed runs.
void TWindow::NewGameClicked()
{
    Newgame_Diag->show();
    Newgame_Diag->raise();
    CentreDialogs();
}

void TWindow::NewGameConfirmed()
{
    // The save file is left alone; the next save overwrites it.
    LoadDay(0);
    // The day has to be loaded before the boot, whose page prints CurrentDayIndex.
    BootUp();
}

void TWindow::LoadSaveClicked()
{
    // ReadSaveForTitle sets this index when it has read a valid day, and disables the load button
    // in all other cases.
    LoadDay(LoadSaveTag);
    BootUp();
}

void TWindow::OpenWebsite()
{
    QDesktopServices::openUrl(QUrl(WebsiteUrl));
}

// --- boot ------------------------------------------------------------------------------

void TWindow::ShowBoot()
{
    Page_Boot->show();
    Sound_Audio(QStringLiteral("pc_startup"), 0, false);
    // Polls until the startup sound has ended, then puts the looping background noise on the same
    // channel.
    BackSoundFXCheck->start();
    // Without the reset a second boot would carry on from the last count and end at its first
    // tick.
    BootCntTag = 0;
    BootCnt->start();

    Boot_Build->setText(QStringLiteral("\\ Bid_Z%1").arg(CurrentDayIndex));
    Boot_Status->clear();
    CProgress1->SetValue(0, true);
    // The boot timer is already running while these items appear. If the reveal is cut short, the
    // timer for the dots is not started.
    if (!Reveal({{Boot_Heading, 100}, {Boot_Version, 100}, {Boot_VoVor, 100}, {Boot_Build, 100},
                 {Boot_StatusLine, 100}, {CProgress1, 100}}))
        return;
    BootSect->start();
}

void TWindow::BootCntTimer()
{
    // The text belongs to the count before the tick and the progress bar shows the count after it:
    // the first tick shows text 0 and sets the bar to 1.
    const int s = BootCntTag;
    if (const QString text = BootStatusText(s); !text.isEmpty())
        Boot_Status->setText(text);
    BootCntTag = s + 1;
    CProgress1->SetPosition(BootCntTag);
    // Reached on the tenth tick, when the count goes from 9 to 10.
    if (BootCntTag > 9) {
        // Stopped before the page changes, because ShowCurrentDay processes events while it runs
        // and a further tick would select the page again.
        BootCnt->stop();
        SelectPage(TPage::CurrentDay);
        BootSect->stop();
    }
}

void TWindow::BootSectTimer()
{
    // Cycles through no dots, one, two and three, then starts over.
    BootSectTag = BootSectTag + 1 > 3 ? 0 : BootSectTag + 1;
    Boot_Dots->setText(QString(BootSectTag, QLatin1Char('.')));
}

void TWindow::BackSoundFXCheckTimer()
{
    // With sound off the channel reads stopped, so this fires once and ends.
    if (!Sound_ChannelStopped(0))
        return;
    Sound_Audio(QStringLiteral("pc_noise"), 0, true);
    BackSoundFXCheck->stop();
}

// --- typed date --------------------------------------------------------------------------

void TWindow::ShowCurrentDay()
{
    Day_Greeting->hide();
    Day_Date->hide();
    Day_Date->setText(QStringLiteral("Astazi este"));
    // Stored once for the whole animation, so that the typed text and its length cannot disagree.
    DayDateHint = CurrentDateText();

    Page_CurrentDay->show();
    // Fades nothing, but spreads the page over at least 200 ms: the greeting comes about halfway
    // and the date line at the end. Events are processed in each round so that the window stays
    // responsive, and closing it ends the loop.
    for (int i = 1; i <= 100 && !FClosing; ++i) {
        QThread::msleep(2);
        if (i == 50)
            Day_Greeting->show();
        if (i == 100)
            Day_Date->show();
        QCoreApplication::processEvents();
    }
    if (FClosing)
        return;
    // One animation value stands for one character, so the end value is the length of the text.
    Date_Anim->SetEndValue(int(DayDateHint.size()));
    Date_Anim->Start();
}

void TWindow::DateAnimStep()
{
    // The underscore acts as the cursor: at value 3 the word "Astazi" would read "Ast_".
    const QString text = DayDateHint.left(Date_Anim->CurrentValue()) + QLatin1Char('_');
    // Several steps can fall on the same value; without this test each would click and wait again.
    if (text == Day_Date->text())
        return;
    Day_Date->setText(text);
    Sound_KeyClick();
    // The animation is held during the pause after a letter, so that it does not run ahead and
    // skip characters.
    Date_Anim->SetPaused(true);
    ActiveWait(50);
    Date_Anim->SetPaused(false);
}

void TWindow::DateAnimFinish()
{
    if (!Wait(1000))
        return;
    SelectPage(TPage::MainMenu);
}

// --- terminal menu --------------------------------------------------------------------------

void TWindow::ShowMainMenu()
{
    const QList<TRevealStep> steps = {{Menu_Greeting, 100}, {Menu_UpperBar, 100}, {Menu_LowerBar, 100},
                                      {Menu_Status, 100}, {Menu_Cameras, 100}, {Menu_Logs, 100},
                                      {Menu_MyTask, 100}, {Menu_About, 100}, {Menu_Logoff, 100},
                                      {Label9, 100}, {Menu_Dash, 100}, {Menu_Time, 100},
                                      {Menu_Version, 100}, {Menu_Briefing, 100}};
    // Everything is hidden before the page is shown, otherwise the whole menu would flash up
    // before the reveal. The same list serves both calls, so the two cannot differ.
    HideForReveal(steps);
    Page_Menu->show();
    Sound_Beep();
    if (!PageWait(100))
        return;
    Reveal(steps);
}

// --- inner pages ------------------------------------------------------------------------------

void TWindow::ShowInnerPage(TPage page)
{
    // PageReactor has no entry because its title carries a number: reactor 3 gives "Reactoarul
    // R_03".
    static const QHash<TPage, QString> titles = {
        {TPage::PageStatus, QStringLiteral("Reactoare")},
        {TPage::PageLogs, QStringLiteral("Loguri")},
        {TPage::PageSecurityCam, QStringLiteral("Camere video")},
        {TPage::PageMyTask, QStringLiteral("MyTask")},
        {TPage::PageDespre, QStringLiteral("Despre")},
    };
    Frame_Title->setText(page == TPage::PageReactor
                             ? QStringLiteral("Reactoarul R_0") + QString::number(SelectedReactorIndex)
                             : titles.value(page));

    // The page shown last would otherwise stay visible while the frame is being revealed.
    for (QWidget* inner : InnerPages())
        inner->hide();
    const QList<TRevealStep> frame = {{Frame_UpperBar, 50}, {Frame_LowerBar, 50}, {Frame_Back, 100},
                                      {Frame_Home, 50}, {Frame_Arrow, 50}, {Frame_Title, 50},
                                      {Frame_RightLine, 50}, {Frame_Dash, 50}, {Frame_Time, 50},
                                      {Frame_Version, 100}, {PagerContain, 100}};
    HideForReveal(frame);
    Frame_Title->setText(Frame_Title->text() + QStringLiteral("..."));

    Page_Page->show();
    // The frame comes first and the content after it. If either call is cut short, the inner page
    // is neither set up nor shown.
    if (!PageWait(50) || !Reveal(frame))
        return;

    switch (page) {
    case TPage::PageStatus:
        // The contents are filled in before the page is shown, so the player does not see the
        // previous reactor's values.
        SetUpReactorList();
        Page_Reactors->show();
        break;
    case TPage::PageLogs:
        Page_Logs->show();
        break;
    case TPage::PageReactor:
        SetUpManagePage();
        Page_Manage->show();
        // Posted only after the whole reveal, so a page that was left early does not count as
        // opened.
        PostTask(TTaskID::Reactor_OpenManagePage, QString::number(SelectedReactorIndex));
        break;
    case TPage::PageSecurityCam:
        // Set before the timer starts, so that its first tick already finds the new value.
        CamLoaderTag = 1;
        CamLoader->start();
        Page_CCTV->show();
        break;
    case TPage::PageMyTask:
        Page_MyTask->show();
        break;
    case TPage::PageDespre:
        Page_About->show();
        break;
    default:
        break;
    }
}

// --- shutdown, end of day, death, ending ---------------------------------------------------------

void TWindow::ShowShuttingDown()
{
    const QList<TRevealStep> steps = {{Shut_Version, 100}, {Shut_Status, 100}, {CProgress2, 100}};
    // The heading is kept out of the list because it appears by itself, together with the beep,
    // before the other items.
    Shut_Heading->hide();
    HideForReveal(steps);
    Page_ShutDown->show();
    if (!PageWait(100))
        return;
    Shut_Heading->show();
    Sound_Beep();
    // The three parts run from left to right, and the first that fails skips the rest along with
    // the change of page.
    if (!PageWait(100) || !Reveal(steps) || !PageWait(3000))
        return;
    SelectPage(TPage::ActionPage);
}

void TWindow::ShowActionPage()
{
    Sound_Audio(QString(), 0, false);
    Action_QuitOverlay->hide();
    Panel11->hide();
    Page_Action->show();
    // The buttons stay off while the next day is loaded and the music plays, so the player cannot
    // save or move on halfway through.
    Btn_SaveGame->setEnabled(false);
    Btn_NextDay->setEnabled(false);
    Btn_QuitDay->setEnabled(false);

    // Taken before LoadDay, because the check at the end needs the number of the day just
    // finished.
    const int d = CurrentDayIndex;
    LoadDay(d + 1);

    if (Sound_Music(QStringLiteral("track_prepare_new"), false)) {
        // Waits for the opening track to end, but at most 500 times 10 ms, about five seconds,
        // before the looping one takes over. If the opening track does not start, both the wait
        // and the second track are left out.
        for (int i = 0; i < 500 && !Sound_ChannelStopped(1); ++i)
            if (!PageWait(10))
                return;
        Sound_Music(QStringLiteral("track_winner_day"), true);
    }

    // After the last day there is nothing to save or play: with 5 days and d = 4, 5 < 5 is false.
    // Quitting is possible either way.
    const bool nextDayExists = d + 1 >= 0 && d + 1 < Days().size();
    Btn_SaveGame->setEnabled(nextDayExists);
    Btn_NextDay->setEnabled(nextDayExists);
    Btn_QuitDay->setEnabled(true);
}

void TWindow::ShowDied()
{
    Sound_Audio(QString(), 0, false);
    Sound_Effect(QStringLiteral("reactor_boom"));
    Page_Died->show();
    QList<TRevealStep> steps;
    // The items appear in list order, so the order of DiedItems is the order on screen.
    for (QWidget* item : DiedItems)
        steps.append({item, 100});
    Reveal(steps);
}

void TWindow::ShowEnding()
{
    Sound_Audio(QString(), 0, false);
    Sound_Music(QStringLiteral("end_theme"), true);
    Page_Ending->show();
    // The delays are matched to the items by position, so EndingItems must not hold more than
    // three.
    const int delays[] = {300, 400, 200};
    QList<TRevealStep> steps;
    for (int i = 0; i < EndingItems.size(); ++i)
        steps.append({EndingItems[i], delays[i]});
    Reveal(steps);
}

// --- debug toolbar ------------------------------------------------------------------------------

namespace {

// The system's input box, read as an integer. A text that is not one is
// refused with the standard error message and changes nothing.
bool AskInteger(QWidget* parent, const QString& title, const QString& prompt, int defaultValue, int& answer)
{
    bool accepted = false;
    const QString text = QInputDialog::getText(parent, title, prompt, QLineEdit::Normal,
                                               QString::number(defaultValue), &accepted);
    // Cancelling is silent, unlike a wrong text, and leaves answer untouched.
    if (!accepted)
        return false;
    bool ok = false;
    // Blanks around the number are accepted. A failed conversion sets answer to 0, so callers may
    // use it only when the result is true.
    answer = text.trimmed().toInt(&ok);
    if (!ok)
        QMessageBox::critical(parent, QCoreApplication::applicationName(),
                              QStringLiteral("'%1' is not a valid integer value").arg(text));
    return ok;
}

} // namespace

void TWindow::DebugDayJump()
{
    int day = 0;
    if (AskInteger(this, QStringLiteral("Day jump"), QStringLiteral("Jump to"), CurrentDayIndex, day))
        LoadDay(day);
}

void TWindow::DebugTaskJump()
{
    int task = 0;
    const QString title = QStringLiteral("Task jump. MAX:") + QString::number(CurrentDay().Tasks.size());
    if (!AskInteger(this, title, QStringLiteral("Jump to"), CurrentTaskIndex, task))
        return;
    // Comparing with the old index shows whether LoadTask really moved; if it did not, the record
    // of story events is left alone. A jump to task 7 sets LastMonitoredTask to 6, which leaves
    // just the event of task 7 to run.
    const int before = CurrentTaskIndex;
    LoadTask(task);
    // A jump lands on one task: its story event runs, not those of the tasks
    // jumped over.
    if (CurrentTaskIndex != before)
        LastMonitoredTask = CurrentTaskIndex - 1;
}

void TWindow::DebugPageJump()
{
    int page = 0;
    if (!AskInteger(this, QStringLiteral("Page jump MAX:16"), QStringLiteral("Jump to"), int(CurrentPage), page))
        return;
    // The range has to be checked before the number is turned into a TPage. In this branch
    // CurrentPage keeps its old value although no page is visible.
    if (page < 0 || page > TPageLast) {
        // Not a page: the switch hides every page and shows none.
        for (QWidget* panel : Pages())
            panel->hide();
        return;
    }
    SelectPage(TPage(page));
}

void TWindow::DebugToggleWaits()
{
    // The button's flat look is itself the stored state, and SkipWaits is copied from it, so the
    // two cannot drift apart.
    Debug_Anim->setFlat(!Debug_Anim->isFlat());
    SkipWaits = Debug_Anim->isFlat();
}

// --- sounds ---------------------------------------------------------------------------------

bool TWindow::Sound_Audio(const QString& name, int channel, bool loop)
{
    // The signal goes out before playback and whatever its outcome, so listeners learn what was
    // asked for; only the caller gets the result.
    emit SoundRequested(name);
    return PlayAudio(name, channel, loop);
}

bool TWindow::Sound_Music(const QString& name, bool loop)
{
    // The prefix lets listeners tell a music track from a sound of the same name. An empty name is
    // sent without it.
    emit SoundRequested(name.isEmpty() ? name : QStringLiteral("/music/") + name);
    return PlayMusic(name, loop);
}

void TWindow::Sound_Effect(const QString& name)
{
    emit SoundRequested(name);
    PlaySound(name);
}

void TWindow::Sound_Beep()
{
    emit SoundRequested(QStringLiteral("beep"));
    PlayBeep();
}

void TWindow::Sound_KeyClick()
{
    emit SoundRequested(QStringLiteral("key"));
    PlayKeyClick();
}

// Sequences poll this to chain sounds: channel 0 for the startup sound and channel 1 for the
// music. The number is used directly as an index and must be an existing channel.
bool TWindow::Sound_ChannelStopped(int channel) const
{
    return Channels[channel].PlayStatus() == TPlayStatus::Stopped;
}
