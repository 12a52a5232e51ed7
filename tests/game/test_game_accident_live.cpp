// 26 April 1986 played in real time: every timer of the terminal runs on its
// own clock (simulation step, page and task seconds, task monitor, boots and
// reveals with their real waits), and the player is impatient: each click
// comes the moment its button appears, in the middle of the reveal that
// shows it, and every message box is answered as soon as it opens. The frozen
// clock of the whole-game playthrough cannot see the races this day had: a
// story event that switched pages before it had changed the game, and a task
// monitor that skipped the event of a task completed meanwhile.
#include "support/HermeticEnvironment.h"
#include "GameTestWait.h"
#include "../components/Watchdog.h"

#include "components/Tav.Visual.Button.h"
#include "components/Tav.Visual.Image.h"
#include "game/EngineGlobal.h"
#include "game/GameWindow.h"
#include "game/TerminalLayout.h"

#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// One thing the player does: as soon as `ready` holds, `act` (one click).
// A move with `done` repeats, a click a tick, until done() holds.
struct TMove {
    const char* what;
    std::function<bool()> ready;
    std::function<void()> act;
    std::function<bool()> done = nullptr;
};

class AccidentDayLive : public ::testing::Test {
protected:
    void SetUp() override
    {
        DebugMode = false;
        // No "./Assets" here: silent, and the cameras show their overlay.
        FOldDir = QDir::currentPath();
        ASSERT_TRUE(FEmptyDir.isValid());
        QDir::setCurrent(FEmptyDir.path());
        window = std::make_unique<TWindow>();
        window->resize(842, 692);
        window->show();
        QObject::connect(window.get(), &TWindow::TaskPosted, [this](TTaskID id, const QString& data) {
            if (id == TTaskID::Cams_CheckCam)
                camerasAtCheck.append(window->CameraFiles.value(data.toInt() - 1));
        });
    }

    void TearDown() override
    {
        window->CloseQuery();
        window.reset();
        QDir::setCurrent(FOldDir);
    }

    bool Shows(QWidget* w) const { return w->isVisible() && w->isEnabled(); }
    void Click(QWidget* target, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(target, button, {}, target->rect().center());
    }
    const TReactor& Reactor4() const { return window->Reactors[4]; }

    std::unique_ptr<TWindow> window;
    QStringList camerasAtCheck;
    QStringList dialogs;

private:
    QString FOldDir;
    QTemporaryDir FEmptyDir;
};

TEST_F(AccidentDayLive, ClicksDuringEveryRevealStillEndTheDay)
{
    Watchdog watchdog("26 April 1986 in real time", std::chrono::seconds(240));
    // Clicks go out from a timer of their own: a click that switches pages
    // waits inside that switch, and the player must go on meanwhile.
    bool busy = false;
    const auto later = [&](std::function<void()> click) {
        busy = true;
        QTimer::singleShot(0, window.get(), [&busy, click] {
            busy = false;
            click();
        });
    };
    const auto click = [&](QWidget* target, Qt::MouseButton button = Qt::LeftButton) {
        later([this, target, button] { Click(target, button); });
    };
    const auto stepToward = [&](int value, int target) {
        const int diff = target - value;
        click(diff > 0 ? window->Btn_Increase : window->Btn_Decrease,
              std::abs(diff) >= 5 ? Qt::LeftButton : Qt::RightButton);
    };
    const auto onManagePage = [this] {
        return window->CurrentPage == TPage::PageReactor && Shows(window->CImage7) && window->SelectedReactorIndex == 4;
    };
    bool menuEntryDuringReveal = false;
    bool wentBlack = false;
    const QList<TMove> moves = {
        // Task 0: the management page of reactor 4.
        {"reactor list", [&] { return Shows(window->Menu_Status); }, [&] { click(window->Menu_Status); }},
        {"reactor 4", [&] { return Shows(window->ReactorButtons[3]); }, [&] { click(window->ReactorButtons[3]); }},
        {"manage it", [&] { return Shows(window->Btn_Manage) && window->Label74->text() == QStringLiteral("4"); },
         [&] { click(window->Btn_Manage); }},
        // Task 1: pumps 1-4 to 80.
        {"pumps 1-4", onManagePage, [&] { click(window->CImage7); }},
        {"pumps to 80", [&] { return window->SelectedComp == TComp::Pump1 && Shows(window->Btn_Increase); },
         [&] { stepToward(Reactor4().Pump1, 80); }, [&] { return Reactor4().Pump1 == 80; }},
        // Task 2: all rods out.
        {"the reactor", [&] { return window->CurrentTaskIndex == 2 && Shows(window->CImage10); },
         [&] { click(window->CImage10); }},
        {"rods to 0", [&] { return window->SelectedComp == TComp::Reactor && Shows(window->Btn_Decrease); },
         [&] { stepToward(Reactor4().Rods, 0); }, [&] { return Reactor4().Rods == 0; }},
        // Tasks 3 and 4 run out on their own (the protocol warning, the test
        // "completed"); task 5: pumps 1-4 to 100.
        {"pumps 1-4 again", [&] { return window->CurrentTaskIndex == 5 && Shows(window->CImage7); },
         [&] { click(window->CImage7); }},
        {"pumps to 100", [&] { return window->SelectedComp == TComp::Pump1 && Shows(window->Btn_Increase); },
         [&] { stepToward(Reactor4().Pump1, 100); }, [&] { return Reactor4().Pump1 == 100; }},
        // Tasks 6 to 10: the emergency, the explosion, the black screen, and
        // the crippled menu, whose entry the player clicks while the menu is
        // still being revealed.
        {"black screen", [&] { return window->CurrentPage == TPage::None && window->CurrentTaskIndex >= 9; },
         [&] { wentBlack = true; }},
        {"the cameras, mid-reveal", [&] { return window->CurrentTaskIndex >= 10 && Shows(window->Menu_Cameras); },
         [&] {
             menuEntryDuringReveal = !window->Menu_Briefing->isVisible();
             click(window->Menu_Cameras);
         }},
        // Task 11: camera 4, as soon as its button shows.
        {"camera 4", [&] { return window->CurrentPage == TPage::PageSecurityCam && Shows(window->CameraButtons[3]); },
         [&] { click(window->CameraButtons[3]); }},
        // Task 12: back to the menu and log off, the moment that is allowed.
        {"home", [&] { return window->CurrentTaskIndex == 12 && Shows(window->Frame_Back); },
         [&] { click(window->Frame_Back); }},
        {"log off", [&] { return Shows(window->Menu_Logoff); }, [&] { click(window->Menu_Logoff); }},
    };

    int next = 0;
    int fidgets = 0;
    int menuClicksMidReveal = 0;
    bool fidgetedFrame = false;
    QTimer player;
    QObject::connect(&player, &QTimer::timeout, [&] {
        if (busy)
            return;
        // Message boxes are answered at once.
        if (Shows(window->Btn_DialogOk)) {
            dialogs.append(window->Label15->text());
            click(window->Btn_DialogOk);
            return;
        }
        // While an inner page's frame is being revealed, the player asks the
        // time.
        fidgetedFrame = fidgetedFrame && !window->PagerContain->isVisible();
        if (Shows(window->Frame_Time) && !window->PagerContain->isVisible() && !fidgetedFrame) {
            fidgetedFrame = true;
            ++fidgets;
            click(window->Frame_Time);
            return;
        }
        if (next >= moves.size() || !moves[next].ready())
            return;
        const TMove& move = moves[next];
        if (move.done && move.done()) {
            ++next;
            return;
        }
        if (window->Page_Menu->isVisible() && !window->Menu_Briefing->isVisible())
            ++menuClicksMidReveal;
        move.act();
        if (!move.done)
            ++next;
    });
    player.start(15);

    window->LoadDay(6);
    window->SelectPage(TPage::MainMenu);
    ASSERT_TRUE(WaitFor([&] { return window->CurrentPage == TPage::ActionPage; }, 120000))
        << "stuck before \"" << (next < moves.size() ? moves[next].what : "the end") << "\" on task "
        << window->CurrentTaskIndex << ", page " << int(window->CurrentPage);
    player.stop();

    EXPECT_EQ(next, moves.size());
    EXPECT_EQ(window->CurrentDayIndex, 7);  // the end-of-day page loaded the next day
    EXPECT_TRUE(wentBlack);
    EXPECT_TRUE(menuEntryDuringReveal);
    // Every reveal got its click: the menu at the start, the crippled one
    // and the one before logging off (each left through an entry still being
    // revealed); the reactor list, the management page and the cameras.
    EXPECT_EQ(menuClicksMidReveal, 3);
    EXPECT_GE(fidgets, 3);
    // Camera 4 showed the feed after the explosion when the player checked it.
    ASSERT_FALSE(camerasAtCheck.isEmpty());
    EXPECT_EQ(camerasAtCheck.last(), QStringLiteral("cam_4_boom"));
    // The protocol warning and the emergency came, between the answers to
    // the player's questions (and maybe the overheat warning).
    const QString all = dialogs.join(QLatin1Char('|'));
    EXPECT_TRUE(all.contains(QStringLiteral("ATENTIE!! Nu respectati protocolul."))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("URGENTA!"))) << all.toStdString();
    for (const QString& dialog : dialogs)
        EXPECT_TRUE(dialog.startsWith(QStringLiteral("Este ora: ")) || dialog.startsWith(QStringLiteral("ATENTIE!!")) ||
                    dialog.startsWith(QStringLiteral("URGENTA!")) || dialog.startsWith(QStringLiteral("Unul dintre")))
            << dialog.toStdString();
}

} // namespace
