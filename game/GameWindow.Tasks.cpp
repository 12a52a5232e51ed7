// The campaign's task engine: loading days and tasks, matching task events,
// the story events the task monitor fires, and the buttons that end, retry
// or skip a day.
#include "game/GameWindow.h"

#include "components/Tav.Visual.Button.h"
#include "game/EngineGlobal.h"

#include <QLabel>
#include <QTimer>

namespace {

// The days whose story events the monitor knows (day serials).
constexpr int FirstDay = 30203;         // 9 September 1982
constexpr int MovementDay = 31524;      // 22 April 1986
constexpr int TestEveDay = 31527;       // 25 April 1986
constexpr int AftermathDay = 31536;     // 4 May 1986
constexpr int ClosedDay = 33522;        // 11 October 1991
constexpr int LastDay = 36526;          // 1 January 2000

} // namespace

void TWindow::ConnectTasks()
{
    OnClick(Menu_Logoff, &TWindow::LogOff);
    OnClick(Menu_Time, &TWindow::ShowTaskTime);
    OnClick(Frame_Time, &TWindow::ShowTaskTime);
    OnClick(Btn_AccessList, &TWindow::AccessList);
    OnClick(Btn_Retry, &TWindow::RetryDay);
    OnClick(Btn_SkipDay, &TWindow::SkipDay);
}

// --- days and tasks ---------------------------------------------------------------

const TDayInfo& TWindow::CurrentDay() const
{
    return Days().at(CurrentDayIndex);
}

const TTask& TWindow::CurrentTask() const
{
    return CurrentDay().Tasks.at(CurrentTaskIndex);
}

QString TWindow::CurrentDateText() const
{
    return RomanianFormat.toString(DateOfSerial(CurrentDay().Date), QStringLiteral("dd MMMM, yyyy"));
}

void TWindow::LoadDay(int index)
{
    if (index < 0 || index >= Days().size())
        return;
    CurrentDayIndex = index;
    ClearLogs();

    TaskMonitor->stop();
    CurrentTaskIndex = 0;
    NotificationQueue.clear();
    OverheatWarned = false;
    LastMonitoredTask = -1;
    if (!FClosing)
        TaskMonitor->start();

    // Story events of earlier days may have disabled some of them.
    for (CButton* button : {Menu_Status, Menu_Cameras, Menu_Logs, Menu_MyTask, Menu_About, Menu_Logoff})
        button->setEnabled(true);
    CameraFiles = {QStringLiteral("cam_1"), QStringLiteral("cam_2"), QStringLiteral("cam_3"), QStringLiteral("cam_4")};

    // A copy: retrying the day starts again from the same state.
    Reactors = CurrentDay().StartConfig;
    LoadTask(0);
    Brief_info->setText(CurrentDay().Briefing);
    const QString date = CurrentDateText();
    Label9->setText(date);
    Label40->setText(date);
}

void TWindow::LoadTask(int index)
{
    if (index < 0 || index >= CurrentDay().Tasks.size())
        return;
    CurrentTaskIndex = index;
    TaskSeconds = 0;
    Label37->setText(CurrentTask().Info);
}

void TWindow::PostTask(TTaskID task, const QString& data)
{
    emit TaskPosted(task, data);
    // Nothing completes a log-off task: logging off ends the day instead.
    if (task == TTaskID::Logoff)
        return;
    const TTask& current = CurrentTask();
    if (task == current.ID && data == current.Trigger)
        LoadNextTask();
}

void TWindow::LoadNextTask()
{
    LoadTask(CurrentTaskIndex + 1);
    const QString info = CurrentTask().Info;
    if (info.isEmpty())
        return;  // a silent step
    Sound_Effect(QStringLiteral("task_complete"));
    PushNotification(QStringLiteral("OBIECTIV NOU: ") + info, false);
}

void TWindow::PageCountdownTimer()
{
    ++PageSeconds;
    ++TaskSeconds;
    PostTask(TTaskID::General_PageOpenDuration, QStringLiteral("P%1-%2").arg(int(CurrentPage)).arg(PageSeconds));
    // Read after the page event, which may have moved on to a new task.
    PostTask(TTaskID::General_Timeout, QString::number(TaskSeconds));
}

void TWindow::TaskMonitorTimer()
{
    // Stopped while it runs, so that a tick never runs inside another.
    TaskMonitor->stop();
    // Every task that became current gets its event, in order, even when
    // more than one became current since the last tick: the task is marked
    // as handled before its event runs, and the tasks are looked at again
    // after it. (Moving back, through a debug jump or a new day, only the
    // task now current is handled.)
    while (LastMonitoredTask != CurrentTaskIndex && !FClosing) {
        const int task = LastMonitoredTask < CurrentTaskIndex ? LastMonitoredTask + 1 : CurrentTaskIndex;
        LastMonitoredTask = task;
        RunStoryEvent(CurrentDay().Date, CurrentDay().Tasks.at(task).TriggerEvent);
    }
    if (!FClosing)
        TaskMonitor->start();
}

// --- story events -----------------------------------------------------------------

void TWindow::RunStoryEvent(int date, int event)
{
    switch (date) {
    case FirstDay:
        if (event == 1) {
            Sound_Effect(QStringLiteral("reactor_boom"));
            Reactors[1].Rods = 100;
        }
        break;
    case MovementDay:
        if (event == 1)
            AddLog(QStringLiteral("O miscare necunoscuta a fost identificata in sala reactorului"));
        break;
    case TestEveDay:
        if (event == 1)
            PushNotification(QStringLiteral("ATENTIE: Reactorul a atins 720MW. Tensiune nominala"), true);
        break;
    case AccidentDate:
        RunAccidentEvent(event);
        break;
    case AftermathDay:
        if (event == 0) {
            for (CButton* button : {Menu_Cameras, Menu_Logs, Menu_About})
                button->setEnabled(false);
        }
        break;
    case ClosedDay:
        if (event == 0) {
            AddLog(QStringLiteral("Conectarea la reactorul 2 a esuat. Cauza: inchis permanent"), QStringLiteral("MANAGER_R"));
            for (CButton* button : {Menu_Cameras, Menu_About})
                button->setEnabled(false);
        }
        break;
    case LastDay:
        if (event == 0) {
            CameraFiles = {QString(), QStringLiteral("cam_2_abandoned"), QStringLiteral("cam_3_closed"), QStringLiteral("cam_4")};
            for (CButton* button : {Menu_Logs, Menu_About})
                button->setEnabled(false);
        }
        break;
    default:
        break;
    }
}

void TWindow::RunAccidentEvent(int event)
{
    switch (event) {
    case 1:
        OpenDialog(QStringLiteral("ATENTIE!! Nu respectati protocolul. Actiunea parcursa poate fi periculoasa. "
                                  "Continuati cu prudenta."));
        break;
    case 2:
        PushNotification(QStringLiteral("Testul a fost completat cu success!"), false);
        break;
    case 3:
        PushNotification(QStringLiteral("EROARE SEVERA REACTOR!! APLICATI SISTEMUL DE RACIRE"), false);
        OpenDialog(QStringLiteral("URGENTA!\nCod: 0x000000\n\nReactorul a malfunctionat. Temperaturile au trecut de "
                                  "limitele sigure"));
        Reactors[4].AddonFactor = 10;
        break;
    case 4:
        // The explosion: the next task becomes current at once, so this one
        // (which no event would complete) is never waited for.
        LoadNextTask();
        OpenDialog(QString());
        Sound_Effect(QStringLiteral("reactor_boom"));
        SelectPageAfterEvent(TPage::None);
        break;
    case 5:
        for (CButton* button : {Menu_Status, Menu_Logs, Menu_MyTask, Menu_About, Menu_Logoff})
            button->setEnabled(false);
        CameraFiles = {QString(), QString(), QString(), QStringLiteral("cam_4_boom")};
        OpenDialog(QString());
        Brief_info->setText(QStringLiteral("eroare ").repeated(21));
        SelectPageAfterEvent(TPage::MainMenu);
        break;
    case 6:
        Menu_Cameras->setEnabled(false);
        Menu_Logoff->setEnabled(true);
        break;
    default:
        break;
    }
}

void TWindow::SelectPageAfterEvent(TPage page)
{
    // A page switch waits, and the player clicks meanwhile: it starts once
    // the event has changed everything else and the monitor's tick is over,
    // so that the tasks the player completes during it get their events.
    QTimer::singleShot(0, this, [this, page] { SelectPage(page); });
}

// --- buttons ------------------------------------------------------------------------

void TWindow::LogOff()
{
    if (CurrentTask().ID != TTaskID::Logoff) {
        OpenDialog(QStringLiteral("Inca nu ai terminat totul pentru astazi!"));
        return;
    }
    PostTask(TTaskID::Logoff, QString());
    // The shutdown leads to the end-of-day page, which loads the next day.
    SelectPage(CurrentDayIndex == Days().size() - 1 ? TPage::Ending : TPage::ShuttingDown);
}

void TWindow::ShowTaskTime()
{
    OpenDialog(QStringLiteral("Este ora: ") + CurrentTask().Time);
}

void TWindow::AccessList()
{
    OpenDialog(QStringLiteral("Accesul a fost respins. Contactati administratorul."));
}

void TWindow::RetryDay()
{
    LoadDay(CurrentDayIndex);
    BootUp();
}

void TWindow::SkipDay()
{
    LoadDay(CurrentDayIndex + 1);
    BootUp();
}
