#pragma once
// The terminal: a green-on-black disk operating system console that shows one
// page at a time. Page changes are straight-line sequences with paced waits
// that keep processing window events, so timers and clicks run in the middle
// of a transition (and may start another one; there is no re-entry guard).

#include "game/GameDatabase.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <stdexcept>

class CButton;
class CImage;
class CProgress;
class QLabel;
class QListWidget;
class QPushButton;
class QTimer;
class TFloatAnim;
class TIntAnim;
class TPanelCanvas;
namespace Terminal {
class TBox;
}

// A save file that cannot be written or read; the message names the file.
class ESaveFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TWindow : public QWidget {
    Q_OBJECT
public:
    explicit TWindow(QWidget* parent = nullptr);
    ~TWindow() override;

    // --- start-up and closing -------------------------------------------
    // Shows the first page: the title screen, or in debug mode the terminal
    // menu of 26 April 1986.
    void Initialise();
    void LoadMainMenu();
    // Stops every timer and animation and the camera feed; always allows the
    // close. Sequences that are still waiting end at their next step.
    bool CloseQuery();
    bool Closing() const { return FClosing; }
    // The launcher's "Efecte vizuale": the scan line runs only when on.
    void SetVisualEffects(bool enabled);

    // --- pages -----------------------------------------------------------
    // Switches to page; returns after its reveal.
    void SelectPage(TPage page);
    // SelectPage(Bootup), then the boot log line.
    void BootUp();
    // Waits while keeping the window responsive; returns at once with SkipWaits.
    void ActiveWait(int durationMs);
    // Shows or hides the scan line and starts or stops its timer together.
    void MiniLine(bool status);

    TPage CurrentPage = TPage::None;
    int PageSeconds = 0;
    bool SkipWaits = false;

    // --- campaign (GameWindow.Tasks.cpp) ------------------------------------
    // Makes day index current and resets the day state; out-of-range indexes
    // change nothing. Does not change the page.
    void LoadDay(int index);
    void LoadTask(int index);
    // Reports a task event; one that matches the current task exactly
    // completes it. Events are not remembered.
    void PostTask(TTaskID task, const QString& data);
    void LoadNextTask();
    const TDayInfo& CurrentDay() const;
    const TTask& CurrentTask() const;
    // The current day's date as the terminal shows it ("26 aprilie, 1986").
    QString CurrentDateText() const;

    int CurrentDayIndex = 0;
    int CurrentTaskIndex = 0;
    int TaskSeconds = 0;
    int LastMonitoredTask = -1;

    // Buttons served by the campaign.
    void LogOff();          // "DELOGHARE..."
    void ShowTaskTime();    // "[ VIZ. ORA ]"
    void AccessList();      // "[ >> ACCES LISTA ]"
    void RetryDay();        // "REINCEARCA"
    void SkipDay();         // "SARI LA ZIUA URMATOARE"

    // --- reactors (GameWindow.Reactors.cpp) ----------------------------------
    TReactors Reactors;
    int SelectedReactorIndex = 0;
    TComp SelectedComp = TComp::None;
    bool OverheatWarned = false;
    // The reactor shown on the list and management pages; nullptr before
    // any selection.
    TReactor* SelectedReactor();

    void LoadReactorInfo(int index);
    void LoadReactor(int index);
    void SelectComponent(TComp comp);
    void UpdateReactorStat();
    // "ACTIVARE" and "DEZACTIVARE".
    void ActivateComponent();
    void DeactivateComponent();
    // "CRESTERE (++)" (tag 1) and "SCADERE (--)" (tag -1), released with a
    // mouse button: the right one steps by 1, any other by 5.
    void StepComponent(int tag, Qt::MouseButton button);

    // --- logs, dialog and notifications (GameWindow.Notify.cpp) ----------------
    void AddLog(const QString& text);
    void AddLog(const QString& text, const QString& tag);
    void ClearLogs();
    // Shows text in the message dialog; an empty text closes it.
    void OpenDialog(const QString& text);
    // Shows text in the notification bar, or queues it while the bar is busy.
    void PushNotification(const QString& text, bool isShort);
    void NotificationShow();
    void NotificationClose();
    // Centres the message dialog in the terminal and the new-game
    // confirmation in the title page.
    void CentreDialogs();
    QStringList NotificationQueue;

    // --- save file (GameWindow.Save.cpp) ---------------------------------------
    QString GetSaveFilePath() const;
    bool HasSaveFile() const;
    // Writes CurrentDayIndex; throws ESaveFileError when it cannot.
    void SaveGame();
    // The stored day index, or -1 when the content is not a day of the
    // campaign; throws ESaveFileError when the file cannot be read.
    int LoadSaveFile() const;
    // "SALVARE JOC".
    void SaveGameClicked();

    // --- cameras (GameWindow.Cameras.cpp) --------------------------------------
    // Switches the camera page to camera cam (1..4) and plays its feed, if it
    // has one, until the feed is stopped: the call returns only then. Clicks
    // and timers are handled meanwhile, every 20 video packets.
    void LoadCamera(int cam);
    // Ends any feed and forgets the current path.
    void StopCameras();
    // Plays CameraVideoPath in a loop until it is stopped; a call made while
    // a feed plays returns at once and the running loop takes the new path.
    void VideoPlaybackStart();
    // Asks the running feed to end at its next progress call.
    void VideoPlaybackStop();
    // The feed names of cameras 1..4 below the cameras folder; empty: no feed.
    QStringList CameraFiles;
    QString CameraVideoPath;
    bool VideoPlaying = false;
    bool VideoStopRequested = false;
    // The sound stream of the feed that plays (0: none).
    quint32 CameraSound() const { return FCameraSound; }
    // What the camera's on-screen display shows over the picture: the day's
    // date and the game clock ("26.04.1986  00:24:03").
    QString CameraOsdText() const;

    // --- components addressed by the other parts of the game -----------------
    // Pages (direct children whose Tag is 0) and overlays (Tag -1).
    QWidget* Page_MenuScreen = nullptr;
    QWidget* Page_Boot = nullptr;
    QWidget* Page_Action = nullptr;
    QWidget* Page_CurrentDay = nullptr;
    QWidget* Page_Menu = nullptr;
    QWidget* Page_Died = nullptr;
    QWidget* Page_ShutDown = nullptr;
    QWidget* Page_Ending = nullptr;
    QWidget* Page_Page = nullptr;
    QWidget* PagerContain = nullptr;
    QWidget* Page_Reactors = nullptr;
    QWidget* Page_Logs = nullptr;
    QWidget* Page_Manage = nullptr;
    QWidget* Page_CCTV = nullptr;
    QWidget* Page_MyTask = nullptr;
    QWidget* Page_About = nullptr;
    Terminal::TBox* Box_Dialog = nullptr;
    Terminal::TBox* Panel20 = nullptr;
    Terminal::TBox* Newgame_Diag = nullptr;
    Terminal::TBox* Err_line = nullptr;
    QWidget* The_DEBG = nullptr;

    // The page for a TPage (nullptr for the black pages), the inner page for
    // an inner TPage, and the distinct page and inner-page panels.
    QWidget* PagePanel(TPage page) const;
    QWidget* InnerPagePanel(TPage page) const;
    QList<QWidget*> Pages() const;
    QList<QWidget*> InnerPages() const { return FInnerPages; }

    // Title screen.
    QLabel* Label50 = nullptr;  // version
    CButton* Btn_NewGame = nullptr;
    CButton* Btn_LoadSave = nullptr;
    int LoadSaveTag = 0;        // the day the save holds
    QLabel* Save_Name = nullptr;
    CButton* Btn_Website = nullptr;
    CButton* Btn_Exit = nullptr;
    QLabel* Label_Copyright = nullptr;
    QList<Terminal::TBox*> ColourBars;  // Label56 .. Label65
    CButton* Btn_NewGameYes = nullptr;
    CButton* Btn_NewGameNo = nullptr;

    // Boot page.
    QLabel* Boot_Heading = nullptr;
    QLabel* Boot_Version = nullptr;
    QLabel* Boot_VoVor = nullptr;
    QLabel* Boot_Build = nullptr;
    QWidget* Boot_StatusLine = nullptr;
    QLabel* Boot_Status = nullptr;
    QLabel* Boot_Dots = nullptr;
    CProgress* CProgress1 = nullptr;
    int BootCntTag = 0;
    int BootSectTag = 0;

    // Typed date.
    QLabel* Day_Greeting = nullptr;
    QLabel* Day_Date = nullptr;
    QString DayDateHint;

    // Terminal menu.
    QLabel* Menu_Greeting = nullptr;
    Terminal::TBox* Menu_UpperBar = nullptr;
    QWidget* Menu_LowerBar = nullptr;  // the lower bar with the status bar
    CButton* Menu_Status = nullptr;
    CButton* Menu_Cameras = nullptr;
    CButton* Menu_Logs = nullptr;
    CButton* Menu_MyTask = nullptr;
    CButton* Menu_About = nullptr;
    CButton* Menu_Logoff = nullptr;
    QLabel* Label9 = nullptr;  // date
    QLabel* Menu_Dash = nullptr;
    CButton* Menu_Time = nullptr;
    QLabel* Menu_Version = nullptr;
    QWidget* Menu_Briefing = nullptr;
    QLabel* Brief_info = nullptr;

    // Inner-page frame.
    Terminal::TBox* Frame_UpperBar = nullptr;
    QWidget* Frame_LowerBar = nullptr;
    CButton* Frame_Back = nullptr;   // "[ INAPOI ]"
    CButton* Frame_Home = nullptr;   // "Acasa"
    QLabel* Frame_Arrow = nullptr;
    QLabel* Frame_Title = nullptr;
    Terminal::TBox* Frame_RightLine = nullptr;
    QLabel* Frame_Dash = nullptr;
    CButton* Frame_Time = nullptr;
    QLabel* Frame_Version = nullptr;
    QLabel* Label40 = nullptr;  // date

    // Reactor list page.
    QList<CButton*> ReactorButtons;  // "[ >> RE_01 ]" .. "[ >> RE_04 ]"
    Terminal::TBox* Panel16 = nullptr;
    QLabel* Label74 = nullptr;
    QLabel* Label80 = nullptr;
    Terminal::TBox* Panel19 = nullptr;   // turbine
    CImage* CImage1 = nullptr;
    QLabel* Label121 = nullptr;
    Terminal::TBox* Panel23 = nullptr;   // output
    CImage* CImage3 = nullptr;
    QLabel* Label122 = nullptr;
    CButton* Btn_Manage = nullptr;

    // Reactor management page.
    CButton* Manage_Back = nullptr;
    QLabel* Label101 = nullptr;
    QLabel* Label103 = nullptr;
    Terminal::TBox* Panel34 = nullptr;   // pumps 1-4
    CImage* CImage7 = nullptr;
    QLabel* Label107 = nullptr;
    Terminal::TBox* Panel25 = nullptr;   // pumps 5-8
    CImage* CImage4 = nullptr;
    QLabel* Label100 = nullptr;
    Terminal::TBox* Panel32 = nullptr;   // reactor picture frame
    CImage* CImage10 = nullptr;
    Terminal::TBox* Panel36 = nullptr;   // reactor symbol frame
    QLabel* Label88 = nullptr;
    QLabel* Label113 = nullptr;
    QLabel* Label116 = nullptr;
    Terminal::TBox* Panel27 = nullptr;   // turbine
    CImage* CImage5 = nullptr;
    Terminal::TBox* Panel29 = nullptr;   // output
    CImage* CImage6 = nullptr;
    QLabel* Label92 = nullptr;
    QLabel* Label111 = nullptr;
    QLabel* Label104 = nullptr;
    QLabel* Manage_HintSelect = nullptr;
    QLabel* Manage_HintStart = nullptr;
    CButton* Btn_Increase = nullptr;
    CButton* Btn_Decrease = nullptr;
    CButton* Btn_Activate = nullptr;
    CButton* Btn_Deactivate = nullptr;

    // Logs, cameras, MyTask, About.
    QListWidget* ListBox1 = nullptr;
    Terminal::TBox* PanVideo = nullptr;
    QLabel* Cam_Loading = nullptr;
    QLabel* Cam_Number = nullptr;
    QList<CButton*> CameraButtons;  // "[ >> C_001 ]" .. "[ >> C_004 ]"
    CButton* Cam_Rule = nullptr;
    QLabel* Label37 = nullptr;
    CButton* Btn_AccessList = nullptr;
    QLabel* Label66 = nullptr;
    QList<CButton*> SourceLinks;

    // Shutdown, end of day, death, ending.
    QLabel* Shut_Heading = nullptr;
    QLabel* Shut_Version = nullptr;
    QWidget* Shut_Status = nullptr;
    CProgress* CProgress2 = nullptr;
    CButton* Btn_SaveGame = nullptr;
    CButton* Btn_NextDay = nullptr;
    CButton* Btn_QuitDay = nullptr;
    Terminal::TBox* Action_QuitOverlay = nullptr;
    Terminal::TBox* Panel11 = nullptr;
    QLabel* Label44 = nullptr;
    QLabel* Action_Saved = nullptr;
    CButton* Btn_Retry = nullptr;      // "REINCEARCA"
    CButton* Btn_SkipDay = nullptr;    // "SARI LA ZIUA URMATOARE"
    QList<QWidget*> DiedItems;
    QList<QWidget*> EndingItems;

    // Dialog, notification bar, debug toolbar.
    QLabel* Label15 = nullptr;
    CButton* Btn_DialogOk = nullptr;
    QLabel* Label81 = nullptr;
    CImage* CImage2 = nullptr;
    CButton* Btn_NotificationClose = nullptr;
    QPushButton* Debug_Anim = nullptr;

    // Timers and animations.
    QTimer* AnLine = nullptr;
    QTimer* BootCnt = nullptr;
    QTimer* BootSect = nullptr;
    QTimer* BackSoundFXCheck = nullptr;
    QTimer* ProcessTemps = nullptr;
    QTimer* PageCountdown = nullptr;
    QTimer* TaskMonitor = nullptr;
    QTimer* NotifDelay = nullptr;
    QTimer* NotificationProcessor = nullptr;
    QTimer* CamLoader = nullptr;
    int CamLoaderTag = 0;
    TIntAnim* Date_Anim = nullptr;
    TIntAnim* GradAnim = nullptr;
    TIntAnim* NotificationAnim = nullptr;
    TFloatAnim* SaveAnimation = nullptr;
    QList<QTimer*> Timers() const;

    // Timer and animation handlers (public so tests can drive a sequence one
    // tick at a time instead of waiting for it).
    void BootCntTimer();
    void BootSectTimer();
    void BackSoundFXCheckTimer();
    void AnLineTimer();
    void PageCountdownTimer();
    void TaskMonitorTimer();
    void ProcessTempsTimer();
    void CamLoaderTimer();
    void DateAnimStep();
    void DateAnimFinish();
    void GradAnimStep();
    void NotificationAnimStarted();
    void NotificationAnimFinished();
    void NotifDelayTimer();
    void NotificationProcessorTimer();
    void SaveAnimationStarted();
    void SaveAnimationStep();
    void SaveAnimationFinished();

    // The scan line's position in design pixels.
    int LineTop() const { return FLineTop; }

signals:
    // Every task event, as reported to the campaign.
    void TaskPosted(TTaskID task, const QString& data);
    // Every sound request the terminal makes ("key" for a key click).
    void SoundRequested(const QString& name);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Construction, one group of pages per function.
    void BuildTimers();
    void BuildTitlePage();
    void BuildBootPage();
    void BuildDayPage();
    void BuildMenuPage();
    void BuildInnerFrame();
    void BuildReactorsPage();
    void BuildManagePage();
    void BuildLogsPage();
    void BuildCamerasPage();
    void BuildMyTaskPage();
    void BuildAboutPage();
    void BuildShutdownPage();
    void BuildActionPage();
    void BuildDiedPage();
    void BuildEndingPage();
    void BuildOverlays();
    void BuildDebugBar();
    // A small animated picture filling a frame of the reactor pages.
    CImage* NewIndicator(Terminal::TBox* frame, const QString& picture, int gifSpeed, int size);
    // Connects the buttons, pictures and animations of the campaign, the
    // reactor pages, the notification bar and the save animation.
    void ConnectTasks();
    void ConnectReactors();
    void ConnectNotifications();
    void ConnectSave();
    QWidget* NewPage();
    QWidget* NewInnerPage();
    CButton* NewButton(QWidget* parent, const QString& text, bool bracketed = false);
    void OnClick(CButton* button, void (TWindow::*handler)());
    template <typename F> void OnClick(CButton* button, F handler);

    // The page steps.
    void ShowTitleScreen();
    void ShowBoot();
    void ShowCurrentDay();
    void ShowMainMenu();
    void ShowInnerPage(TPage page);
    void ShowShuttingDown();
    void ShowActionPage();
    void ShowDied();
    void ShowEnding();
    // The set-up of the reactor list and of the management page.
    void SetUpReactorList();
    void SetUpManagePage();
    // The title screen's look at the save file.
    void ReadSaveForTitle();

    // Story events: what happens on the day dated `date` when a task with
    // story event `event` becomes current.
    void RunStoryEvent(int date, int event);
    void RunAccidentEvent(int event);
    // The page switch of a story event, started once the event is over.
    void SelectPageAfterEvent(TPage page);
    // An error the player is told about in the system's error box.
    void ReportError(const QString& message);
    // The notification bar is on screen or about to slide in.
    bool NotificationBarBusy() const;

    // Page switches nest: a click or a timer during one switch's waits may
    // start another. The newest switch owns the screen; an older one whose
    // wait returns after it stops there, so it shows nothing more of its
    // page and starts none of its timers (a camera feed on a page no longer
    // shown). It still reports its page, last, as it always did.
    bool Superseded() const;
    // The page's own steps, after the switch's pause.
    void ShowPage(TPage page);

    // Reveal: hide all the elements, then show each and wait its delay.
    // Returns false when the window started closing or the switch was
    // superseded meanwhile.
    struct TRevealStep {
        QWidget* Widget;
        int DelayMs;
    };
    bool Reveal(const QList<TRevealStep>& steps);
    // The hiding that a reveal starts with, for a page that waits between
    // showing itself and its reveal: without it the whole page would flash
    // up for that wait.
    void HideForReveal(const QList<TRevealStep>& steps);
    // Waits of the page steps: false as soon as the window closes or the
    // switch is superseded. Wait: false only when the window closes.
    bool PageWait(int durationMs);
    bool Wait(int durationMs);

    // Buttons.
    void NewGameClicked();
    void NewGameConfirmed();
    void LoadSaveClicked();
    void CloseGame();
    void OpenWebsite();
    void DebugDayJump();
    void DebugTaskJump();
    void DebugPageJump();
    void DebugToggleWaits();

    // Scaling of the whole terminal (see TerminalLayout.h).
    void Relayout();

    // One play of the camera feed with its sound onto canvas. False when it
    // failed; the failure has been reported then.
    bool PlayCameraFeed(TPanelCanvas& canvas);

    // Sounds (game_media/EngineAudio), each also reported through SoundRequested.
    bool Sound_Audio(const QString& name, int channel, bool loop);
    bool Sound_Music(const QString& name, bool loop);
    void Sound_Effect(const QString& name);
    void Sound_Beep();
    void Sound_KeyClick();
    bool Sound_ChannelStopped(int channel) const;

    QList<QWidget*> FPages;       // TPage order; nullptr for the black pages
    QList<QWidget*> FInnerPages;  // in PagerContain
    QString FNotificationText;    // the notification on the bar, uncut
    double FScale = 1.0;
    int FLineTop = 0;
    bool FClosing = false;
    int FSwitchSerial = 0;     // the newest page switch
    QList<int> FSwitches;      // the switches under way, innermost last
    bool FVisualEffects = true;
    quint32 FCameraSound = 0;
};
