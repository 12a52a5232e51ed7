// The terminal's screens as the player sees them, at two host sizes: each is
// photographed into build/test-output/game_screens for looking at, and
// checked for what a person would notice. Every text stands inside the
// terminal and is not cut, the terminal sits inside the monitor's glass, and
// each screen shows its own thing: the title its logo and coloured bars, the
// menu in the middle of its reveal with nothing out of place, the message
// dialog centred over the page, a camera feed's picture filling its panel
// with the date and clock over it, the death page with its options. Beside
// them, what every screen must keep: readable key captions in every state,
// and icon glyphs the game's icon font has.
#include "support/HermeticEnvironment.h"
#include "GameTestWait.h"

#include "components/Tav.Animation.h"
#include "components/Tav.Visual.Button.h"
#include "components/Tav.Visual.Progress.h"
#include "game/Engine32.h"
#include "game/EngineGlobal.h"
#include "game/GameWindow.h"
#include "game/TerminalLayout.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMap>
#include <QRawFont>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// WCAG's contrast ratio of two colours.
double Contrast(QColor a, QColor b)
{
    const auto luminance = [](QColor c) {
        const auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The two commonest colours of a picture: the face and what is written on it.
std::pair<QColor, QColor> FaceAndInk(const QImage& image)
{
    QMap<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb face = 0;
    QRgb ink = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > counts.value(face, 0)) {
            ink = face;
            face = it.key();
        } else if (it.key() != face && it.value() > counts.value(ink, 0)) {
            ink = it.key();
        }
    }
    return {QColor(face), QColor(ink)};
}

bool IsLime(QRgb p)
{
    return qRed(p) < 40 && qGreen(p) > 215 && qBlue(p) < 40;
}

bool IsBlack(QRgb p)
{
    return qRed(p) < 30 && qGreen(p) < 30 && qBlue(p) < 30;
}

struct HostSize {
    const char* name;
    QSize size;
};

class ScreensTest : public ::testing::TestWithParam<HostSize> {
protected:
    void SetUp() override
    {
        DebugMode = false;
        // The game's own sounds and feeds.
        FOldDir = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(QStringLiteral(TAV_SOURCE_DIR "/resources/game")));
        engine = std::make_unique<TEngine>();
        engine->resize(GetParam().size);
        engine->show();
        QCoreApplication::processEvents();
        window = engine->Window();
        window->SkipWaits = true;
        window->LoadDay(2);
        window->TaskMonitor->stop();
        window->PageCountdown->stop();
        window->ProcessTemps->stop();
    }

    void TearDown() override
    {
        engine->close();
        engine.reset();
        QDir::setCurrent(FOldDir);
    }

    QRect InWindow(const QWidget* w) const { return QRect(w->mapTo(window, QPoint()), w->size()); }

    // Photographs the host and checks what every screen must keep; returns
    // the terminal's part of the picture.
    QImage Photograph(const char* screen)
    {
        window->AnLine->stop();
        window->Err_line->hide();
        QCoreApplication::processEvents();
        const QImage image = engine->grab().toImage();
        const QString file = TestSupport::TestOutputDir(QStringLiteral("game_screens")) +
                             QStringLiteral("/%1_%2.png").arg(QString::fromLatin1(screen), QString::fromLatin1(GetParam().name));
        EXPECT_TRUE(image.save(file));

        // The terminal sits inside the monitor picture, its glass black
        // around the page.
        EXPECT_TRUE(engine->Image1()->geometry().contains(window->geometry())) << screen;
        // Every text stands inside the terminal, whole.
        for (QLabel* label : window->findChildren<QLabel*>()) {
            if (!label->isVisible() || label->text().isEmpty() || label == window->Label81)
                continue;
            EXPECT_TRUE(window->rect().contains(InWindow(label))) << screen << ": " << label->text().toStdString();
            if (!label->wordWrap() && label->pixmap().isNull()) {
                EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width())
                    << screen << ": " << label->text().toStdString();
            }
        }
        for (CButton* button : window->findChildren<CButton*>()) {
            if (!button->isVisible())
                continue;
            EXPECT_TRUE(window->rect().contains(InWindow(button))) << screen << ": " << button->Text().toStdString();
            EXPECT_LE(button->fontMetrics().horizontalAdvance(button->Text()), button->width() - 2 * button->Pen()->Width())
                << screen << ": " << button->Text().toStdString();
        }
        return image.copy(window->geometry());
    }

    std::unique_ptr<TEngine> engine;
    TWindow* window = nullptr;

private:
    QString FOldDir;
};

TEST_P(ScreensTest, TitleShowsLogoAndColourBars)
{
    window->SelectPage(TPage::MenuScreen);
    window->GradAnim->Stop();
    window->GradAnim->SetCurrentValue(120);  // a third round the colour circle: green
    window->GradAnimStep();
    const QImage terminal = Photograph("01_title");
    QLabel* logo = nullptr;
    for (QLabel* label : window->Page_MenuScreen->findChildren<QLabel*>())
        if (!label->pixmap().isNull())
            logo = label;
    ASSERT_NE(logo, nullptr);
    const QRect logoRect = InWindow(logo);
    int drawn = 0;
    for (int y = logoRect.top(); y <= logoRect.bottom(); y += 2)
        for (int x = logoRect.left(); x <= logoRect.right(); x += 2)
            drawn += !IsBlack(terminal.pixel(x, y));
    EXPECT_GT(drawn, logoRect.width() * logoRect.height() / 4 / 20);
    // The bars at full, 60 % and 30 % value, in the animation's hue.
    for (int bar : {0, 5, 9}) {
        const QRect r = InWindow(window->ColourBars[bar]);
        const QColor c(terminal.pixel(r.center()));
        EXPECT_EQ(c.hue(), 120) << bar;
        EXPECT_NEAR(c.value(), bar < 4 ? 255 : bar < 8 ? 153 : 77, 2) << bar;
    }
}

TEST_P(ScreensTest, MenuHalfRevealedHasEverythingInItsPlace)
{
    window->SelectPage(TPage::MainMenu);
    QList<QRect> complete;
    for (CButton* entry : {window->Menu_Status, window->Menu_Logoff})
        complete.append(InWindow(entry));
    const QRect status = InWindow(window->Menu_LowerBar);

    // Half-way: the first entries are there, the rest keep their places.
    window->SkipWaits = false;
    QImage terminal;
    QTimer photographer;
    QObject::connect(&photographer, &QTimer::timeout, [&] {
        if (!window->Menu_MyTask->isVisible() || !terminal.isNull())
            return;
        terminal = Photograph("02_menu_reveal");
        EXPECT_FALSE(window->Menu_Logoff->isVisible());
        EXPECT_FALSE(window->Menu_Briefing->isVisible());
        EXPECT_EQ(InWindow(window->Menu_Status), complete[0]);
        EXPECT_EQ(InWindow(window->Menu_LowerBar), status);
        window->SkipWaits = true;  // the rest of the reveal need not be waited for
    });
    photographer.start(10);
    window->SelectPage(TPage::MainMenu);
    photographer.stop();
    ASSERT_FALSE(terminal.isNull());
    // The revealed entry is drawn (its lime frame), the hidden one not yet.
    const QRect shown = complete[0];
    const QRect hidden = complete[1];
    EXPECT_TRUE(IsLime(terminal.pixel(shown.left() + 1, shown.center().y())));
    EXPECT_TRUE(IsBlack(terminal.pixel(hidden.left() + 1, hidden.center().y())));

    window->SelectPage(TPage::MainMenu);
    Photograph("03_menu");
}

TEST_P(ScreensTest, DialogStandsCentredOverThePage)
{
    window->SelectPage(TPage::PageMyTask);
    window->OpenDialog(QStringLiteral("Inca nu ai terminat totul pentru astazi!"));
    const QImage terminal = Photograph("04_dialog");
    const QRect box = InWindow(window->Box_Dialog);
    EXPECT_LE(std::abs(box.center().x() - window->rect().center().x()), 1);
    EXPECT_LE(std::abs(box.center().y() - window->rect().center().y()), 1);
    // A lime frame round a black inside, on top of the page.
    for (const QPoint& edge : {QPoint(box.left() + 1, box.center().y()), QPoint(box.right() - 1, box.center().y()),
                               QPoint(box.center().x(), box.top() + 1), QPoint(box.center().x(), box.bottom() - 1)})
        EXPECT_TRUE(IsLime(terminal.pixel(edge))) << edge.x() << "," << edge.y();
    EXPECT_TRUE(IsBlack(terminal.pixel(box.left() + 10, box.top() + 10)));
    EXPECT_TRUE(window->Label15->isVisible());
    EXPECT_TRUE(box.contains(InWindow(window->Btn_DialogOk)));
}

TEST_P(ScreensTest, CameraFeedFillsItsPanelWithDateAndClock)
{
    window->LoadTask(7);  // "Urmareste CAM_04" at 16:55
    window->SelectPage(TPage::PageSecurityCam);
    window->CamLoader->stop();
    QImage terminal;
    QTimer photographer;
    QObject::connect(&photographer, &QTimer::timeout, [&] {
        if (!window->VideoPlaying || !terminal.isNull())
            return;
        const QImage panel = window->PanVideo->grab().toImage();
        if (IsBlack(panel.pixel(panel.rect().center())))
            return;  // the first picture is not there yet
        terminal = Photograph("05_camera");
        window->StopCameras();
    });
    photographer.start(20);
    window->LoadCamera(4);
    ASSERT_FALSE(terminal.isNull());

    // A 4:3 picture in a panel of about that shape: hardly any band of the
    // panel's black shows round it.
    const QRect panel = InWindow(window->PanVideo).adjusted(4, 4, -4, -4);
    int blackRows = 0;
    for (int y = panel.top(); y <= panel.bottom(); ++y) {
        int black = 0;
        for (int x = panel.left(); x <= panel.right(); ++x)
            black += IsBlack(terminal.pixel(x, y));
        blackRows += black == panel.width();
    }
    EXPECT_LT(blackRows, panel.height() / 10);
    EXPECT_EQ(window->CameraOsdText().left(10), QStringLiteral("22.04.1986"));
}

TEST_P(ScreensTest, DeathPageOffersItsOptions)
{
    window->SelectPage(TPage::Died);
    const QImage terminal = Photograph("06_died");
    for (QWidget* item : window->DiedItems)
        EXPECT_TRUE(item->isVisible());
    // The options stand one under the other, in order.
    EXPECT_LT(InWindow(window->Btn_Retry).bottom(), InWindow(window->Btn_SkipDay).top());
    EXPECT_TRUE(IsLime(terminal.pixel(InWindow(window->Btn_Retry).left() + 1, InWindow(window->Btn_Retry).center().y())));
}

TEST_P(ScreensTest, EveryOtherScreen)
{
    // The boot page, part way.
    window->SelectPage(TPage::Bootup);
    window->BootCnt->stop();
    for (int i = 0; i < 6; ++i)
        window->BootCntTimer();
    window->BootSect->stop();
    Photograph("07_boot");
    EXPECT_EQ(window->Boot_Status->text(), QStringLiteral("Se incarca modulele"));

    const struct {
        const char* name;
        TPage page;
    } pages[] = {{"08_reactors", TPage::PageStatus}, {"09_reactor", TPage::PageReactor}, {"10_logs", TPage::PageLogs},
                 {"11_about", TPage::PageDespre}, {"12_ending", TPage::Ending}};
    for (const auto& p : pages) {
        window->SelectPage(p.page);
        Photograph(p.name);
        EXPECT_TRUE(window->PagePanel(p.page)->isVisible()) << p.name;
    }
    // The shutdown page, photographed as it hands over to the end-of-day page.
    bool photographed = false;
    QObject::connect(window, &TWindow::SoundRequested, window, [&](const QString& name) {
        if (name.isEmpty() && window->CProgress2->isVisible() && !photographed) {
            photographed = true;
            Photograph("13_shutdown");
        }
    });
    window->SelectPage(TPage::ShuttingDown);
    EXPECT_TRUE(photographed);
    Photograph("14_endofday");
}

INSTANTIATE_TEST_SUITE_P(Hosts, ScreensTest,
                         ::testing::Values(HostSize{"1063x650", QSize(1063, 650)},
                                           HostSize{"1920x1080", QSize(1920, 1080)}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- what every screen keeps ------------------------------------------------------------

// Every key's caption stands out from its face in every state: at rest, under
// the mouse or the focus and pressed as text must (4.5:1); a key that is
// switched off is meant to look dim, and is still legible.
TEST(TerminalLookTest, KeyCaptionsAreReadableInEveryState)
{
    TWindow window;
    window.SkipWaits = true;
    window.show();
    window.SelectPage(TPage::MainMenu);
    const struct {
        const char* name;
        CButtonState state;
        bool enabled;
        double contrast;
    } states[] = {{"rest", mbsLeave, true, 4.5},
                  {"hover", mbsEnter, true, 4.5},
                  {"pressed", mbsDown, true, 4.5},
                  {"off", mbsLeave, false, 2.5}};
    for (CButton* button : {window.Menu_Status, window.Menu_Time, window.Btn_DialogOk, window.Frame_Back}) {
        for (const auto& s : states) {
            SCOPED_TRACE(button->Text().toStdString() + " " + s.name);
            button->setEnabled(s.enabled);
            button->SetState(s.state);
            const int pen = button->Pen()->Width();
            const QImage face = button->grab().toImage().copy(button->rect().adjusted(pen, pen, -pen, -pen));
            const auto [background, ink] = FaceAndInk(face);
            EXPECT_GE(Contrast(background, ink), s.contrast) << background.name().toStdString() << " " << ink.name().toStdString();
        }
        button->setEnabled(true);
        button->SetState(mbsLeave);
    }
    // The "MR_ENG" box of the reactor list, lime when the engine runs.
    window.SelectPage(TPage::PageStatus);
    window.Reactors[1].Online = true;
    window.LoadReactorInfo(1);
    const auto [box, ink] = FaceAndInk(window.Label80->grab().toImage());
    EXPECT_TRUE(IsLime(box.rgb()));
    EXPECT_GE(Contrast(box, ink), 4.5);
}

// Every glyph the terminal asks of the icon font is in the font the game
// carries, and the terminal asks for no glyph outside its table.
TEST(TerminalLookTest, IconGlyphsExistInTheIconFont)
{
    const QRawFont font(QStringLiteral(TAV_SOURCE_DIR "/resources/fonts/SegoeIcons.ttf"), 64);
    ASSERT_TRUE(font.isValid());
    for (const char32_t glyph : Terminal::Glyph::All)
        EXPECT_TRUE(font.supportsCharacter(uint(glyph))) << std::hex << uint(glyph);

    TWindow window;
    const auto inTable = [](const QString& text) {
        const QList<uint> codes = text.toUcs4();
        return codes.size() == 1 &&
               std::find(std::begin(Terminal::Glyph::All), std::end(Terminal::Glyph::All), codes[0]) !=
                   std::end(Terminal::Glyph::All);
    };
    for (CButton* button : window.findChildren<CButton*>())
        EXPECT_TRUE(inTable(button->BSegoeIcon())) << button->Text().toStdString();
    EXPECT_TRUE(inTable(window.Label44->text()));
}

} // namespace
