// The game's shell: monitor placement, the switch test, the page switch, the
// boot and date sequences, skipped waits and closing in the middle of a page.
#include "support/HermeticEnvironment.h"

#include "components/Tav.Animation.h"
#include "components/Tav.Visual.Progress.h"
#include "game/Config32.h"
#include "game/Engine32.h"
#include "game/EngineGlobal.h"
#include "components/Tav.Visual.Button.h"
#include "game/GameWindow.h"
#include "game/TerminalLayout.h"
#include "util/Tav.CommandLine.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// --- monitor placement -------------------------------------------------------------

struct PlacementCase {
    const char* name;
    int cw, ch, outer;
    QRect image, terminal;
};

class PlaceMonitorTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PlaceMonitorTest, LaysOutPictureAndTerminal)
{
    const PlacementCase& c = GetParam();
    const TMonitorPlacement placement = PlaceMonitor(c.cw, c.ch, c.outer);
    EXPECT_EQ(placement.Image, c.image);
    EXPECT_EQ(placement.Terminal, c.terminal);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, PlaceMonitorTest,
    ::testing::Values(
        // The design size of the host.
        PlacementCase{"design", 1063, 650, 1063, QRect(141, 0, 780, 650), QRect(190, 54, 683, 488)},
        PlacementCase{"fullHd", 1920, 1080, 1920, QRect(312, 0, 1296, 1080), QRect(393, 90, 1134, 810)},
        // nearest(0.8 x 1001) = 801 (800.8); the picture is sized from the outer width.
        PlacementCase{"tallerThanWide", 1001, 1200, 1001, QRect(0, 200, 1001, 801), QRect(62, 266, 876, 602)},
        PlacementCase{"tallFramed", 1000, 1200, 1010, QRect(-5, 196, 1010, 808), QRect(58, 263, 884, 607)},
        // A square area counts as taller than wide.
        PlacementCase{"square", 900, 900, 900, QRect(0, 90, 900, 720), QRect(56, 150, 788, 540)},
        // nearest(1.2 x 651) = 781 (781.2), nearest(1.2 x 652) = 782 (782.4).
        PlacementCase{"roundDown", 1000, 651, 1000, QRect(110, 0, 781, 651), QRect(158, 54, 684, 489)},
        PlacementCase{"roundDownEven", 1000, 652, 1000, QRect(109, 0, 782, 652), QRect(158, 54, 685, 490)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EngineTest, PositionWindowFollowsResize)
{
    TEngine engine;
    // The housing picture and the terminal's face travel inside the program.
    EXPECT_EQ(engine.Image1()->pixmap().size(), QSize(900, 800));
    EXPECT_EQ(QFontInfo(engine.Window()->font()).family(), QStringLiteral("Terminal"));
    engine.resize(1063, 650);
    engine.PositionWindow();
    EXPECT_EQ(engine.Image1()->geometry(), QRect(141, 0, 780, 650));
    EXPECT_EQ(engine.Window()->geometry(), QRect(190, 54, 683, 488));
    engine.resize(1920, 1080);
    QCoreApplication::processEvents();
    engine.PositionWindow();
    EXPECT_EQ(engine.Window()->geometry(), QRect(393, 90, 1134, 810));
}

// --- launcher and switches -------------------------------------------------------------

struct SwitchCase {
    const char* name;
    const char* argument;
    bool debug;
};

class DebugSwitchTest : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(DebugSwitchTest, SetsDebugMode)
{
    const SwitchCase& c = GetParam();
    SetCommandLineArguments({QStringLiteral("--config"), QString::fromLatin1(c.argument)});
    DebugMode = !c.debug;
    TConfig config;
    EXPECT_EQ(DebugMode, c.debug);
    EXPECT_FALSE(config.StartsImmediately());
    ResetCommandLineArguments();
}

INSTANTIATE_TEST_SUITE_P(Arguments, DebugSwitchTest,
                         ::testing::Values(SwitchCase{"dashesCapitals", "--DEBUG", true},
                                           SwitchCase{"slashDash", "/-debug", true},
                                           SwitchCase{"oneDash", "-debug", false},
                                           SwitchCase{"slash", "/debug", false},
                                           SwitchCase{"longer", "--debugx", false},
                                           SwitchCase{"bareDashes", "--", false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct WindowedCase {
    const char* name;
    QRect available;
    QMargins frame;
    QRect client;  // its size is also the smallest the player can make it
};

class PlaceWindowedTest : public ::testing::TestWithParam<WindowedCase> {};

TEST_P(PlaceWindowedTest, FitsTheFrameIntoTheAvailableArea)
{
    const WindowedCase& c = GetParam();
    const TWindowedPlacement placement = PlaceWindowed(c.available, c.frame);
    EXPECT_EQ(placement.Client, c.client);
    EXPECT_EQ(placement.Minimum, c.client.size());
    EXPECT_TRUE(c.available.contains(placement.Client.marginsAdded(c.frame)));
}

INSTANTIATE_TEST_SUITE_P(
    Screens, PlaceWindowedTest,
    ::testing::Values(
        // Room to spare: the full 1000 x 900, centred with its frame.
        WindowedCase{"fullHd", QRect(0, 0, 1920, 1080), QMargins(4, 40, 4, 4), QRect(460, 108, 1000, 900)},
        // Exactly the room it needs.
        WindowedCase{"justFits", QRect(0, 0, 1008, 944), QMargins(4, 40, 4, 4), QRect(4, 40, 1000, 900)},
        // A 1366 x 768 laptop with a 27-pixel panel on top: 697 high, 10:9.
        WindowedCase{"laptopWithPanel", QRect(0, 27, 1366, 741), QMargins(4, 40, 4, 4), QRect(296, 67, 774, 697)},
        // No window manager: no frame.
        WindowedCase{"noFrame", QRect(0, 0, 1366, 768), QMargins(), QRect(256, 0, 853, 768)},
        // Narrow and tall: the width decides.
        WindowedCase{"portrait", QRect(0, 0, 800, 1280), QMargins(4, 40, 4, 4), QRect(4, 302, 791, 712)},
        // A second screen to the right keeps its own origin.
        WindowedCase{"secondScreen", QRect(1920, 0, 1024, 768), QMargins(4, 40, 4, 4), QRect(2030, 40, 804, 724)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConfigTest, DialogWaitsWithDefaultsUnderConfigSwitch)
{
    SetCommandLineArguments({QStringLiteral("--config")});
    TConfig config;
    QCoreApplication::processEvents();
    EXPECT_FALSE(config.StartsImmediately());
    EXPECT_EQ(config.Engine(), nullptr);
    EXPECT_FALSE(config.CheckBox1()->isChecked());
    EXPECT_TRUE(config.CheckBox2()->isChecked());
    EXPECT_TRUE(config.CheckBox3()->isChecked());
    EXPECT_EQ(config.ComboBox1()->currentText(), QStringLiteral("Fullscreen"));
    EXPECT_FALSE(config.ComboBox1()->isEditable());
    EXPECT_EQ(config.Label2()->text(), QStringLiteral("Versiunea 1.0.0"));
    ResetCommandLineArguments();
}

TEST(ConfigTest, WindowedStartWithoutEffects)
{
    SetCommandLineArguments({QStringLiteral("--config")});
    TConfig config;
    ResetCommandLineArguments();
    config.show();
    config.ComboBox1()->setCurrentText(QStringLiteral("Fereastră"));
    config.CheckBox1()->setChecked(true);
    config.CheckBox2()->setChecked(false);
    config.Start();  // returns once the title screen is revealed

    TEngine* engine = config.Engine();
    ASSERT_NE(engine, nullptr);
    EXPECT_TRUE(config.isHidden());
    EXPECT_TRUE(engine->isVisible());
    EXPECT_FALSE(engine->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(engine->windowFlags() & Qt::WindowStaysOnTopHint);
    // 1000 x 900, or as much of it as the screen holds (the offscreen
    // screen is smaller), at 10:9 and inside the screen's available area.
    const QSize minimum = engine->minimumSize();
    EXPECT_LE(minimum.height(), 900);
    EXPECT_NEAR(double(minimum.width()) / minimum.height(), 1000.0 / 900, 0.01);
    EXPECT_EQ(engine->size(), minimum);
    EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(engine->geometry()));
    EXPECT_EQ(engine->Window()->CurrentPage, TPage::MenuScreen);
    // The title screen's switch stopped the (absent) camera feed, which turns
    // the scan line back on only when visual effects are on.
    EXPECT_FALSE(engine->Window()->Err_line->isVisible());
    EXPECT_FALSE(engine->Window()->AnLine->isActive());
    engine->close();
    delete engine;
}

// --- the terminal ----------------------------------------------------------------------

// A shown terminal whose sequences run without their paced waits, with every
// task event and sound request recorded.
class TerminalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DebugMode = false;
        window = std::make_unique<TWindow>();
        window->resize(842, 692);
        window->show();
        window->SkipWaits = true;
        QObject::connect(window.get(), &TWindow::TaskPosted, [this](TTaskID id, const QString& data) {
            if (id == TTaskID::General_OpenPage)
                openedPages.append(data);
        });
        QObject::connect(window.get(), &TWindow::SoundRequested,
                         [this](const QString& name) { sounds.append(name); });
    }

    // Ends the self-running boot and date sequences a page may have started.
    void StopSequences()
    {
        window->BootCnt->stop();
        window->BootSect->stop();
        window->Date_Anim->Stop();
    }

    QList<QWidget*> VisiblePages() const
    {
        QList<QWidget*> visible;
        for (QWidget* page : window->Pages())
            if (page->isVisible() && !visible.contains(page))
                visible.append(page);
        for (QWidget* page : window->InnerPages())
            if (page->isVisible())
                visible.append(page);
        return visible;
    }

    std::unique_ptr<TWindow> window;
    QStringList openedPages;
    QStringList sounds;
};

TEST_F(TerminalTest, EverySwitchShowsItsPanelsAndReportsThePage)
{
    for (int value = 0; value <= TPageLast; ++value) {
        SCOPED_TRACE(value);
        window->PageSeconds = 42;
        window->SelectPage(TPage(value));
        StopSequences();

        // Without waits the shutdown page goes straight on to the end-of-day
        // page: the inner switch reports first, the outer one last.
        const TPage shown = TPage(value) == TPage::ShuttingDown ? TPage::ActionPage : TPage(value);
        QList<QWidget*> expected;
        if (QWidget* panel = window->PagePanel(shown))
            expected.append(panel);
        if (QWidget* inner = window->InnerPagePanel(shown))
            expected.append(inner);
        EXPECT_EQ(VisiblePages(), expected);
        EXPECT_EQ(window->CurrentPage, shown);
        EXPECT_LE(window->PageSeconds, 1);  // the 1 s countdown keeps running
        ASSERT_FALSE(openedPages.isEmpty());
        EXPECT_EQ(openedPages.last(), QString::number(value));
        if (shown != TPage(value)) {
            EXPECT_EQ(openedPages.value(openedPages.size() - 2), QString::number(int(shown)));
        }
    }
    // The black pages have no panel; the overlays are no pages.
    EXPECT_EQ(window->PagePanel(TPage::Credits), nullptr);
    EXPECT_EQ(window->PagePanel(TPage::Boom), nullptr);
    EXPECT_FALSE(window->Pages().contains(static_cast<QWidget*>(window->Box_Dialog)));
}

TEST_F(TerminalTest, SwitchStopsMusicAndKeepsOverlays)
{
    window->SelectPage(TPage::MainMenu);
    window->OpenDialog(QStringLiteral("Este ora: 12:42 ~"));
    sounds.clear();
    window->SelectPage(TPage::MainMenu);
    // Selecting the same page again still stops the music first.
    ASSERT_FALSE(sounds.isEmpty());
    EXPECT_EQ(sounds.first(), QString());
    EXPECT_TRUE(window->Box_Dialog->isVisible());
    EXPECT_TRUE(window->Page_Menu->isVisible());
    for (QWidget* w : {static_cast<QWidget*>(window->Menu_Status), static_cast<QWidget*>(window->Menu_Logoff),
                       static_cast<QWidget*>(window->Menu_Briefing), static_cast<QWidget*>(window->Label9)})
        EXPECT_TRUE(w->isVisible());
}

TEST_F(TerminalTest, InnerPageTitles)
{
    const struct {
        TPage page;
        const char* title;
    } cases[] = {
        // The reactor page first: the list page selects reactor 1.
        {TPage::PageReactor, "Reactoarul R_03..."}, {TPage::PageStatus, "Reactoare..."},
        {TPage::PageLogs, "Loguri..."}, {TPage::PageSecurityCam, "Camere video..."},
        {TPage::PageMyTask, "MyTask..."},   {TPage::PageDespre, "Despre..."},
    };
    window->SelectedReactorIndex = 3;
    for (const auto& c : cases) {
        window->SelectPage(c.page);
        EXPECT_EQ(window->Frame_Title->text(), QString::fromLatin1(c.title));
        EXPECT_TRUE(window->PagerContain->isVisible());
    }
    window->CamLoader->stop();
}

TEST_F(TerminalTest, BootTicksShowTheirTextsAndProgress)
{
    window->LoadDay(3);
    window->SelectPage(TPage::Bootup);
    window->BootCnt->stop();  // ticked by hand below
    EXPECT_TRUE(window->BootSect->isActive());
    EXPECT_EQ(window->Boot_Build->text(), QStringLiteral("\\ Bid_Z3"));
    EXPECT_EQ(window->Boot_Status->text(), QString());  // the first second shows only dots
    EXPECT_EQ(window->CProgress1->Position(), 0);

    const QStringList expected = {
        QStringLiteral("Se initializeaza DOS (Disk Operating System)"),
        QStringLiteral("Se initializeaza DOS (Disk Operating System)"),
        QStringLiteral("Incarcare drivere"),
        QStringLiteral("Incarcare drivere"),
        QStringLiteral("Se incarca modulele"),
        QStringLiteral("Se incarca modulele"),
        QStringLiteral("Alocare memorie"),
        QStringLiteral("Alocare memorie grafica"),
        QStringLiteral("Alocare memorie grafica"),
        QStringLiteral("Finalizare"),
    };
    for (int tick = 1; tick <= 10; ++tick) {
        SCOPED_TRACE(tick);
        window->BootCntTimer();
        EXPECT_EQ(window->Boot_Status->text(), expected[tick - 1]);
        EXPECT_EQ(window->CProgress1->Position(), tick);
        EXPECT_EQ(window->BootCntTag, tick);
    }
    // The tenth tick ends the boot: the typed date follows.
    EXPECT_FALSE(window->BootCnt->isActive());
    EXPECT_FALSE(window->BootSect->isActive());
    EXPECT_EQ(window->CurrentPage, TPage::CurrentDay);
    EXPECT_EQ(sounds.first(), QString());
    EXPECT_TRUE(sounds.contains(QStringLiteral("pc_startup")));
    StopSequences();
}

TEST_F(TerminalTest, BootDotsCycleAndKeepTheirCount)
{
    QStringList dots;
    for (int i = 0; i < 6; ++i) {
        window->BootSectTimer();
        dots.append(window->Boot_Dots->text());
    }
    EXPECT_EQ(dots, (QStringList{".", "..", "...", "", ".", ".."}));
}

TEST_F(TerminalTest, TypedDateEndsWithCursorAndClicksPerCharacter)
{
    window->LoadDay(0);
    // A quicker typing run than the game's 1 s + 6 s, with the same steps per character.
    window->Date_Anim->SetDelay(0);
    window->Date_Anim->SetDuration(1.2f);
    QStringList typed;
    QObject::connect(window.get(), &TWindow::SoundRequested, [&](const QString& name) {
        if (name == QStringLiteral("key"))
            typed.append(window->Day_Date->text());
    });
    window->SelectPage(TPage::CurrentDay);
    EXPECT_TRUE(window->Day_Greeting->isVisible());
    EXPECT_TRUE(window->Day_Date->isVisible());

    const QString date = QStringLiteral("09 septembrie, 1982");
    EXPECT_EQ(window->DayDateHint, date);
    QTRY_COMPARE_WITH_TIMEOUT(window->CurrentPage, TPage::MainMenu, 10000);

    // One click per new character, each showing one more character and the cursor.
    ASSERT_EQ(typed.size(), date.size() + 1);
    for (int i = 0; i < typed.size(); ++i)
        EXPECT_EQ(typed[i], date.left(i) + QLatin1Char('_'));
}

TEST_F(TerminalTest, AnimButtonSkipsWaitsButNotTheSwitchPause)
{
    window->SkipWaits = false;
    DebugMode = true;
    QElapsedTimer clock;

    window->Debug_Anim->click();
    EXPECT_TRUE(window->SkipWaits);
    clock.start();
    window->ActiveWait(3000);
    EXPECT_LT(clock.elapsed(), 1000);
    // The 100 x 2 ms pause of every switch is not shortened.
    clock.restart();
    window->SelectPage(TPage::Credits);
    EXPECT_GE(clock.elapsed(), 190);

    window->Debug_Anim->click();
    EXPECT_FALSE(window->SkipWaits);
    clock.restart();
    window->ActiveWait(60);
    EXPECT_GE(clock.elapsed(), 60);
}

TEST_F(TerminalTest, WaitsKeepTimersAndClicksRunning)
{
    window->SkipWaits = false;
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(5);
    window->ActiveWait(100);
    EXPECT_GT(ticks, 3);
}

// A click during a page's reveal starts another switch inside the first.
// The first one then stops: it neither goes on showing its now hidden page
// nor starts that page's timers (the camera page's loader would play a feed
// behind the terminal menu). It still reports its page, last.
TEST_F(TerminalTest, AnOlderSwitchStopsWhereANewerOneTookOver)
{
    window->SkipWaits = false;
    // "[ INAPOI ]", to the terminal menu, as soon as it is revealed.
    QTimer player;
    QObject::connect(&player, &QTimer::timeout, [&] {
        if (window->Frame_Back->isVisible() && !window->PagerContain->isVisible()) {
            player.stop();
            window->Frame_Back->Click();
        }
    });
    player.start(5);
    window->SelectPage(TPage::PageSecurityCam);
    EXPECT_FALSE(player.isActive());

    EXPECT_EQ(window->CurrentPage, TPage::MainMenu);
    EXPECT_EQ(VisiblePages(), QList<QWidget*>{window->Page_Menu});
    EXPECT_FALSE(window->Page_CCTV->isVisible());
    EXPECT_FALSE(window->CamLoader->isActive());
    EXPECT_TRUE(window->Menu_Briefing->isVisible());  // the newer switch's reveal ran to its end
    EXPECT_EQ(openedPages, (QStringList{QStringLiteral("5"), QStringLiteral("14")}));
}

// Elements waiting to be revealed keep their place: nothing on a page moves
// while the rest of it appears.
TEST_F(TerminalTest, RevealedElementsDoNotMove)
{
    const auto placeOf = [this](QWidget* w) { return QRect(w->mapTo(window.get(), QPoint()), w->size()); };
    struct Watched {
        TPage page;
        QList<QWidget*> widgets;
        QWidget* last;  // revealed last
    };
    QLabel* logo = nullptr;
    for (QLabel* label : window->Page_MenuScreen->findChildren<QLabel*>())
        if (!label->pixmap().isNull())
            logo = label;
    ASSERT_NE(logo, nullptr);
    const Watched watched[] = {
        {TPage::MenuScreen, {logo, window->Btn_NewGame, window->Btn_Exit, window->ColourBars.first()},
         window->Label_Copyright},
        {TPage::MainMenu, {window->Menu_Status, window->Menu_Logoff, window->Menu_Time, window->Menu_LowerBar},
         window->Menu_Briefing},
        {TPage::PageMyTask, {window->Frame_Back, window->Frame_Title, window->Frame_LowerBar, window->Frame_RightLine},
         window->PagerContain},
    };
    for (const Watched& w : watched) {
        SCOPED_TRACE(int(w.page));
        // Where everything stands once the page is complete...
        window->SkipWaits = true;
        window->SelectPage(w.page);
        QList<QRect> final;
        for (QWidget* widget : w.widgets)
            final.append(placeOf(widget));
        // ...is where each element stands from the moment it appears, while
        // the page's last element is still to come. Once each has been seen,
        // the rest of the reveal runs without its waits.
        QList<bool> seen(w.widgets.size(), false);
        QTimer sampler;
        QObject::connect(&sampler, &QTimer::timeout, [&] {
            if (w.last->isVisible())
                return;
            for (int i = 0; i < w.widgets.size(); ++i) {
                if (!w.widgets[i]->isVisible())
                    continue;
                seen[i] = true;
                EXPECT_EQ(placeOf(w.widgets[i]), final[i]) << w.widgets[i]->metaObject()->className() << " " << i;
            }
            window->SkipWaits = !seen.contains(false);
        });
        sampler.start(15);
        window->SkipWaits = false;
        window->SelectPage(w.page);
        sampler.stop();
        EXPECT_FALSE(seen.contains(false));
    }
}

TEST(ClosingTest, ClosingMidTransitionStopsEveryTimer)
{
    DebugMode = false;
    TEngine engine;
    engine.resize(1063, 650);
    engine.show();
    TWindow* window = engine.Window();
    QStringList opened;
    QObject::connect(window, &TWindow::TaskPosted, [&](TTaskID id, const QString& data) {
        if (id == TTaskID::General_OpenPage)
            opened.append(data);
    });
    window->BootCnt->start();
    window->NotifDelay->start();
    window->GradAnim->Start();

    // The terminal menu reveals for about 1.7 s; the close arrives in the middle.
    QTimer::singleShot(600, &engine, &QWidget::close);
    QElapsedTimer clock;
    clock.start();
    window->SelectPage(TPage::MainMenu);

    EXPECT_LT(clock.elapsed(), 1500);
    EXPECT_FALSE(engine.isVisible());
    EXPECT_TRUE(window->Closing());
    for (QTimer* timer : window->Timers())
        EXPECT_FALSE(timer->isActive()) << timer->objectName().toStdString();
    EXPECT_FALSE(window->GradAnim->Running());
    EXPECT_FALSE(window->Menu_Briefing->isVisible());  // the reveal ended early
    EXPECT_TRUE(opened.isEmpty());

    // Nothing starts them again: a later switch is refused.
    window->SelectPage(TPage::MenuScreen);
    QTest::qWait(50);
    for (QTimer* timer : window->Timers())
        EXPECT_FALSE(timer->isActive()) << timer->objectName().toStdString();
}

TEST(DebugModeTest, OpensAtTheMenuOfTheTestDay)
{
    DebugMode = true;
    TWindow window;
    window.SkipWaits = true;
    window.show();
    EXPECT_TRUE(window.The_DEBG->isVisibleTo(&window));
    window.Initialise();
    EXPECT_EQ(window.CurrentPage, TPage::MainMenu);
    EXPECT_EQ(window.CurrentDayIndex, 6);
    EXPECT_EQ(window.Label9->text(), QStringLiteral("26 aprilie, 1986"));
    DebugMode = false;
}

TEST(SaveFolderTest, CreatedUnderTheDataHome)
{
    TWindow window;
    const QString expected = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Tarvel Software/Reactorium/");
    EXPECT_EQ(SaveFolder, expected);
    EXPECT_TRUE(QDir(expected).exists());
    EXPECT_EQ(window.GetSaveFilePath(), expected + QStringLiteral("savefile.dat"));
}

} // namespace
