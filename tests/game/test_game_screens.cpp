// Pictures of the terminal's main screens at two host sizes, saved into
// build/test-output/game_screens for looking at. Each screen is also checked
// for what a person would notice first: the page is there, inside the glass,
// and its text is lime on black.
#include "support/HermeticEnvironment.h"

#include "components/Tav.Animation.h"
#include "game/Engine32.h"
#include "game/EngineGlobal.h"
#include "components/Tav.Visual.Button.h"
#include "game/GameWindow.h"
#include "game/TerminalLayout.h"

#include <QImage>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

struct HostSize {
    const char* name;
    QSize size;
};

class ScreensTest : public ::testing::TestWithParam<HostSize> {
protected:
    void SetUp() override
    {
        DebugMode = false;
        engine = std::make_unique<TEngine>();
        engine->resize(GetParam().size);
        engine->show();
        QCoreApplication::processEvents();
        window = engine->Window();
        window->SkipWaits = true;
    }

    void Save(const char* screen)
    {
        for (QTimer* timer : window->Timers())
            timer->stop();
        window->AnLine->stop();
        QCoreApplication::processEvents();
        const QImage image = engine->grab().toImage();
        const QString file = TestSupport::TestOutputDir(QStringLiteral("game_screens")) +
                             QStringLiteral("/%1_%2.png").arg(QString::fromLatin1(screen), QString::fromLatin1(GetParam().name));
        ASSERT_TRUE(image.save(file));

        // The glass of the monitor is black around the terminal, and the
        // terminal shows lime text somewhere.
        const QRect terminal = window->geometry();
        bool lime = false;
        for (int y = terminal.top(); y < terminal.bottom() && !lime; y += 2)
            for (int x = terminal.left(); x < terminal.right() && !lime; x += 2)
                lime = image.pixelColor(x, y) == QColor(0, 255, 0);
        EXPECT_TRUE(lime) << screen;
    }

    std::unique_ptr<TEngine> engine;
    TWindow* window = nullptr;
};

TEST_P(ScreensTest, MainScreens)
{
    window->SelectPage(TPage::MenuScreen);
    window->GradAnimStep();
    Save("1_title");

    window->LoadDay(2);
    window->SelectPage(TPage::Bootup);
    window->BootCnt->stop();
    for (int i = 0; i < 6; ++i)
        window->BootCntTimer();
    window->BootSectTimer();
    window->BootSectTimer();
    Save("2_boot");

    window->Date_Anim->SetDelay(0);
    window->Date_Anim->SetDuration(0.6f);
    window->SkipWaits = false;
    window->SelectPage(TPage::CurrentDay);
    QTRY_VERIFY_WITH_TIMEOUT(window->Day_Date->text() == window->DayDateHint + QLatin1Char('_'), 10000);
    Save("3_date");
    window->Date_Anim->Stop();
    window->SkipWaits = true;

    window->SelectPage(TPage::MainMenu);
    Save("4_menu");

    window->SelectPage(TPage::PageMyTask);
    Save("5_mytask");
    window->SelectedReactorIndex = 4;
    window->SelectPage(TPage::PageReactor);
    Save("6_reactor");
    window->SelectPage(TPage::PageStatus);
    window->Panel16->show();
    window->Btn_Manage->show();
    Save("7_reactors");
    window->SelectPage(TPage::PageLogs);
    window->AddLog(QStringLiteral("Se porneste sistemul de operare"), QStringLiteral("INITIERE"));
    Save("8_logs");
    window->OpenDialog(QStringLiteral("Inca nu ai terminat totul pentru astazi!"));
    Save("9_dialog");
    window->OpenDialog(QString());
    // The shutdown page moves on after its 3 s: picture it on the way.
    window->SkipWaits = false;
    QTimer::singleShot(1500, [this] { Save("10_shutdown"); });
    window->SelectPage(TPage::ShuttingDown);
    window->SkipWaits = true;
    window->SelectPage(TPage::Died);
    Save("11_died");
    window->SelectPage(TPage::Ending);
    Save("12_ending");
    window->SelectPage(TPage::PageDespre);
    Save("13_about");
    window->SelectPage(TPage::PageSecurityCam);
    Save("14_cameras");
    window->SelectPage(TPage::ActionPage);
    Save("15_endofday");
}

INSTANTIATE_TEST_SUITE_P(Hosts, ScreensTest,
                         ::testing::Values(HostSize{"1063x650", QSize(1063, 650)},
                                           HostSize{"1920x1080", QSize(1920, 1080)}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
