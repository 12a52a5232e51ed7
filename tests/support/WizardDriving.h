#pragma once
// What the tests of both wizard windows do alike: the window texts from a
// packed program's translation package, the theme, a stand-in for the game,
// the event loop after the exit procedure, the dialogs answered through
// their own buttons, and a fixture that opens a wizard, presses its buttons
// with the mouse, waits for its slides and photographs its pages.

#include "components/QFX.Animation.h"
#include "fluent_kit/QFX.Button.h"
#include "fluent_kit/QFX.Layouts.h"
#include "fluent_kit/QFX.ThemeManager.h"
#include "installer_shared/InstallerShared.h"
#include "installer_shared/WizardForm.h"
#include "localization/Tav.Languages.AppLocalizations.Global.h"
#include "platform/Resources.h"
#include "support/HermeticEnvironment.h"
#include "support/ProgramHome.h"
#include "support/WindowDriving.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <csignal>
#include <sys/types.h>

namespace TestSupport {

// The language manager over the "LOCALIZATIONS" package of program, in language.
inline void UseProgramLanguage(const Platform::ResourceFile& program, TLanguageISO639 language)
{
    const std::optional<QByteArray> package = program.readAll("LOCALIZATIONS");
    ASSERT_TRUE(package.has_value()) << qPrintable(program.path());
    auto reader = std::make_unique<TLanguageManagerZipReader>(*package);
    AvailableLanguages = reader->GetLanguages();
    CurrentLanguage = language;
    CreateLanguageManager(language, DefaultLanguage, std::move(reader));
    LoadDialogButtonCaptions();
}

// The wizards' icon font, which the programs load as they start.
inline void LoadWizardIconFont()
{
    QFile font(QStringLiteral(TAV_SOURCE_DIR "/resources/fonts/SegoeIcons.ttf"));
    ASSERT_TRUE(font.open(QIODevice::ReadOnly) && LoadIconFontData(font.readAll()));
}

inline void UseTheme(bool dark)
{
    ThemeManager()->Source()->SetDark(dark);
    ThemeManager()->SetDarkThemeMode(dark ? FXDarkSetting::ForceDark : FXDarkSetting::ForceLight);
}

// The exit procedure ends every running event loop and leaves the thread
// marked as quitting, which would end the next modal loop at once; a pass
// through the application's own loop clears the mark.
inline void ClearQuitRequest()
{
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

// Runs the event loop until something ends it; what it ended with, or -1
// when nothing did within a minute.
inline int RunEventLoop()
{
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    giveUp.start(60000);
    return QApplication::exec();
}

// A program of the given name, running for a minute: a copy of sleep, so
// the wizards find it by name.
class GameStandIn {
public:
    explicit GameStandIn(const QString& name)
    {
        const QString folder = HermeticRoot() + "/standin";
        QDir().mkpath(folder);
        const QString program = folder + "/" + name;
        if (!QFile::exists(program))
            QFile::copy("/bin/sleep", program);
        FProcess.start(program, {"60"});
        FProcess.waitForStarted();
    }
    ~GameStandIn()
    {
        FProcess.kill();
        FProcess.waitForFinished();
    }
    bool running() const { return FProcess.state() == QProcess::Running; }
    // Whether it has ended within ms (it may have before the call: the
    // clicks that end it run the event loop, which notices the end).
    bool ended(int ms = 30000)
    {
        return FProcess.state() == QProcess::NotRunning || FProcess.waitForFinished(ms);
    }
    QProcess& process() { return FProcess; }

private:
    QProcess FProcess;
};

// A wizard window (Form, opened by Show as start-up does) driven by a user:
// its buttons pressed with the mouse, its slides waited for, its pages
// photographed.
template <typename Form, Form* (*Show)()>
class WizardTest : public testing::Test {
protected:
    // Opens the wizard and waits for its first page.
    void open()
    {
        FForm = Show();
        ASSERT_TRUE(WaitFor([this] { return FForm->isVisible() && FForm->windowHandle()->isExposed(); }));
        settle();
    }
    FXIntAnim* slide() const { return FForm->template findChild<FXIntAnim*>("PanelAnimate"); }
    // Waits until no page is sliding and the end of the slide has been
    // handled: the animation stops before its finish event arrives.
    void settle()
    {
        ASSERT_TRUE(WaitFor([this] { return !FForm || (!slide()->Running() && next()->isEnabled()); }));
    }
    template <typename T>
    T* get(const char* name) const
    {
        T* found = FForm->template findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    FXButton* next() const { return get<FXButton>("Navigation_Next"); }
    // Clicks a button with the mouse and waits for the page it brings.
    void press(FXButton* button)
    {
        Click(button);
        if (FForm)
            settle();
    }
    // Next, with the dialog it brings up answered by caption; what it said.
    QString nextAnswering(const QString& caption)
    {
        DialogAnswer answer(caption);
        press(next());
        EXPECT_TRUE(answer.answered()) << "no dialog with " << caption.toStdString();
        return answer.said();
    }

    // The close box closes the window and, where the program's way out has
    // not run in this process before (it runs once), ends the program with
    // exitCode.
    void expectCloseBoxEnds(bool wayOutUnused, int exitCode)
    {
        if (wayOutUnused) {
            QTimer::singleShot(0, FForm.data(), [this] { Click(FForm->CloseBox()); });
            EXPECT_EQ(RunEventLoop(), exitCode);
        } else {
            Click(FForm->CloseBox());
        }
        EXPECT_TRUE(WaitFor([this] { return FForm.isNull(); }));
    }

    // Both pictures of the strip move the window: by hand without a window
    // manager, by the window manager where there is one. (A Wayland
    // compositor moves windows only for its own input devices.)
    void expectPicturesDragTheWindow()
    {
        if (QGuiApplication::platformName() == QLatin1String("wayland"))
            return;
        for (const char* name : {"TitlePicture", "SidePicture"}) {
            const QPoint start = FForm->pos();
            DragBy(FForm, get<QWidget>(name), QPoint(30, 12));
            EXPECT_EQ(FForm->pos(), start + QPoint(30, 12)) << name;
        }
    }

    // The language menu opens from button and lists the package's eight
    // languages by their own names, ticking ticked.
    void expectLanguageMenu(const char* button, const QString& ticked)
    {
        auto* menu = FForm->template findChild<FXPopupMenu*>("PickLang");
        Click(get<FXButton>(button));
        ASSERT_TRUE(WaitFor([menu] { return menu->isVisible(); }));
        const MenuTexts texts = ReadMenu(menu);
        EXPECT_EQ(texts.Items, QStringList({"Deutsch", "English", "Español", "Français", "日本語", "Português",
                                            "Română", "普通话"}));
        EXPECT_EQ(texts.Ticked, QStringList{ticked});
        EXPECT_GE(menu->width(), get<FXButton>(button)->width());
        menu->hide();
    }

    // Choosing a language from the menu of the real program, started in
    // home, restarts it in that language: the program ends with 4 and a copy
    // of it runs with "--language <code> --force". The pointer does the
    // choosing, so this needs an X server; it clicks where this process's own
    // wizard shows the button and the menu item, relative to the window.
    void expectLanguageChoiceRestarts(const QString& program, const ProgramHome& home, const char* button)
    {
        open();
        const QScreen* screen = FForm->screen();
        const QPoint origin = NativePosition(screen, FForm->mapToGlobal(QPoint(0, 0)));
        FXButton* pick = get<FXButton>(button);
        const QPoint buttonAt = NativePosition(screen, pick->mapToGlobal(pick->rect().center())) - origin;
        auto* menu = FForm->template findChild<FXPopupMenu*>("PickLang");
        Click(pick);
        ASSERT_TRUE(WaitFor([menu] { return menu->isVisible(); }));
        const int german = int(ReadMenu(menu).Items.indexOf("Deutsch"));
        ASSERT_GE(german, 0);
        const QPoint itemAt = NativePosition(screen, menu->mapToGlobal(menu->ItemRect(german).center())) - origin;
        const QString title = FForm->windowTitle();
        menu->hide();
        delete FForm.data();
        ASSERT_TRUE(WaitFor([this] { return FForm.isNull(); }));

        std::unique_ptr<QProcess> first(home.start({}, false, program));
        QProcess search;
        search.start("xdotool", {"search", "--sync", "--onlyvisible", "--name", "^" + QRegularExpression::escape(title) + "$",
                                 "getwindowgeometry", "--shell"});
        ASSERT_TRUE(search.waitForFinished(20000)) << "the program's window did not show";
        QPoint window;
        for (const QString& line : QString::fromUtf8(search.readAllStandardOutput()).split('\n')) {
            if (line.startsWith("X="))
                window.setX(line.mid(2).toInt());
            else if (line.startsWith("Y="))
                window.setY(line.mid(2).toInt());
        }
        const auto clickAt = [&window](const QPoint& at) {
            const QPoint pointer = window + at;
            RunXdotool({"mousemove", QString::number(pointer.x()), QString::number(pointer.y()), "click", "1"});
        };
        // A click the program gets before it takes input is lost: clicked
        // again until the menu shows as a window of its own.
        const int windows = VisibleWindowsOf(first->processId());
        ASSERT_TRUE(WaitFor([&] {
            clickAt(buttonAt);
            return WaitFor([&] { return VisibleWindowsOf(first->processId()) > windows; }, 5000, 50);
        }, 60000)) << "the language menu did not open";
        clickAt(itemAt);
        ASSERT_TRUE(first->waitForFinished(60000)) << "the program did not end";
        EXPECT_EQ(first->exitCode(), 4);

        // The copy it started: the same program in the same home.
        const QString exe = QFileInfo(program).canonicalFilePath();
        QStringList arguments;
        pid_t copy = 0;
        WaitFor([&] {
            for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
                const pid_t pid = entry.toInt();
                if (pid <= 0 || pid == pid_t(first->processId()) || QFileInfo("/proc/" + entry + "/exe").symLinkTarget() != exe)
                    continue;
                QFile environment("/proc/" + entry + "/environ");
                if (!environment.open(QIODevice::ReadOnly) || !environment.readAll().split('\0').contains("HOME=" + home.Root.toUtf8() + "/home"))
                    continue;
                QFile cmdline("/proc/" + entry + "/cmdline");
                cmdline.open(QIODevice::ReadOnly);
                arguments = QString::fromUtf8(cmdline.readAll()).split(QChar(0), Qt::SkipEmptyParts).mid(1);
                copy = pid;
                return true;
            }
            return false;
        });
        ASSERT_NE(copy, 0) << "no copy of the program started";
        EXPECT_EQ(arguments, QStringList({"--language", "de", "--force"}));
        ::kill(copy, SIGTERM);
    }

    // Photographs the window as it stands into folder/name.png, once nothing
    // moves, after checking what the picture must show: the page on which
    // it rests filling its place, nothing cut off, the title band and the
    // page in the theme's colours.
    void photograph(const QString& folder, const QString& name)
    {
        settle();
        ASSERT_TRUE(WaitUntilStill(FForm));
        auto* container = get<FXLayout>("Panels_Container");
        FXLayout* page = nullptr;
        for (FXLayout* candidate : container->template findChildren<FXLayout*>(Qt::FindDirectChildrenOnly)) {
            if (candidate->isVisible())
                page = page ? nullptr : candidate;
        }
        ASSERT_NE(page, nullptr) << "not one page shows on " << name.toStdString();
        EXPECT_EQ(page->geometry(), container->rect()) << name.toStdString();
        EXPECT_EQ(LayoutFaults(FForm), QStringList()) << name.toStdString();

        const QImage picture = FForm->grab().toImage();
        ASSERT_TRUE(picture.save(folder + "/" + name + ".png")) << name.toStdString();
        const qreal scale = picture.devicePixelRatio();
        auto colour = [&](const QPoint& at) { return picture.pixelColor(at * scale).rgb() & 0xFFFFFF; };
        const QColor titleBand = FXToQColor(FForm->TitlebarColorValue());
        EXPECT_EQ(colour(QPoint(FForm->width() - FXForm::CloseBoxWidth - 4, 4)), titleBand.rgb() & 0xFFFFFF)
            << name.toStdString();
        const QPoint pageCorner = page->mapTo(FForm, QPoint(1, page->height() - 2));
        EXPECT_EQ(colour(pageCorner), FXToQColor(page->ControlColor()).rgb() & 0xFFFFFF) << name.toStdString();
    }

    QPointer<Form> FForm;
};

} // namespace TestSupport
