// The message dialogs: highlighted buttons, modal results, sizing, the
// caption table, the parent's smoke and following, and the application-error
// display.

#include "FluentTestSupport.h"
#include "support/HermeticEnvironment.h"
#include "support/WindowDriving.h"

#include "fluent_kit/QFX.Application.h"
#include "fluent_kit/QFX.Button.h"
#include "fluent_kit/QFX.Dialogs.h"
#include "fluent_kit/QFX.Forms.h"
#include "fluent_kit/QFX.TextBox.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>

using namespace FluentTest;

namespace {

// Tests here change two process-wide settings, the button captions and the Halt button of the
// error display. The fixture puts both back, so that no test depends on which ran before it.
class Dialogs : public KitTest {
protected:
    // Runs after a failed assertion too, which is why the tests need no clean-up of their own for
    // these two settings. The base class comes last, once they are restored.
    void TearDown() override
    {
        DefaultButtonLabels() = English;
        ThemeManager()->SetExceptionDisplayHalt(true);
        KitTest::TearDown();
    }
    // Taken when the fixture is built, before the test body can change the table.
    const TButtonLabelsArray English = DefaultButtonLabels();
};

// Searches the whole child tree and returns the first match, or null. Callers that click the
// result straight away rely on the caption being there.
FXButton* buttonCaptioned(FXForm* dialog, const QString& caption)
{
    for (FXButton* b : dialog->findChildren<FXButton*>()) {
        if (b->Text() == caption)
            return b;
    }
    return nullptr;
}

TEST_F(Dialogs, ButtonSetsAsBits)
{
    // Each button is one bit. OK is 4, Yes and No together are 3, and adding Cancel gives 11, so
    // Cancel is 8.
    EXPECT_EQ(FXMsgButtons::FromBits(4), FXMsgButtons({FXMsgButton::OK}));
    EXPECT_EQ(FXMsgButtons::FromBits(3), FXMsgButtons({FXMsgButton::Yes, FXMsgButton::No}));
    EXPECT_EQ(FXMsgButtons::FromBits(11), FXMsgButtons({FXMsgButton::Yes, FXMsgButton::No, FXMsgButton::Cancel}));
}

TEST_F(Dialogs, HighlightedButtonPerSet)
{
    using B = FXMsgButton;
    struct Row {
        FXMsgButtons buttons;
        FXMsgButtons highlighted;
    };
    // Expected defaults. No with Cancel highlights nothing, and the last row shows that the order
    // in which buttons are listed does not decide: All wins although it is named last.
    const Row rows[] = {
        {{B::Yes, B::No}, {B::Yes}},
        {{B::OK}, {B::OK}},
        {{B::Yes, B::No, B::Cancel}, {B::Yes}},
        {{B::No, B::Cancel}, {}},
        {{B::Abort, B::Retry, B::Ignore}, {B::Retry}},
        {{B::NoToAll, B::YesToAll, B::All}, {B::All}},
    };
    for (const Row& r : rows) {
        FXModalDialog dialog;
        dialog.SetButtons(r.buttons);
        // Compared as plain numbers, with the button set added, so a failure names the row by its
        // bits.
        EXPECT_EQ(dialog.EffectiveHighlighted().Bits(), r.highlighted.Bits()) << r.buttons.Bits();
    }
    FXModalDialog chosen;
    chosen.SetButtons({B::Yes, B::No});
    // An explicit choice replaces the default, which for this set would be Yes as in the first row
    // above.
    chosen.SetButtonsHighlighted({B::No});
    EXPECT_EQ(chosen.EffectiveHighlighted().Bits(), FXMsgButtons({B::No}).Bits());
}

TEST_F(Dialogs, PressedButtonGivesItsModalResult)
{
    using B = FXMsgButton;
    struct Row {
        FXMsgButtons buttons;
        const char* press;
        int result;
    };
    // The captions are the default labels, and they are how the helper finds the button to press.
    // The same caption gives its own number whatever set it stands in.
    const Row rows[] = {
        {{B::OK}, "Ok", 1},
        {{B::Yes, B::No}, "Yes", 6},
        {{B::Yes, B::No}, "No", 7},
        {{B::Yes, B::No, B::Cancel}, "Cancel", 2},
        {{B::Retry, B::Close}, "Close", 8},
    };
    for (const Row& r : rows) {
        FXModalDialog dialog;
        dialog.SetTitle(QStringLiteral("Question"));
        dialog.SetText(QStringLiteral("Go on?"));
        dialog.SetButtons(r.buttons);
        // Has to be waiting before Execute, which does not return until the dialog is answered.
        TestSupport::DialogAnswer answer(QString::fromLatin1(r.press));
        EXPECT_EQ(dialog.Execute(), r.result) << r.press;
        EXPECT_TRUE(answer.answered()) << r.press;
        // The window exists only for the length of the run, so anything about it must be read
        // while the dialog is open.
        EXPECT_EQ(dialog.Window(), nullptr);
    }

    // Closing the window without a button gives 0.
    FXModalDialog closed;
    closed.SetButtons({B::Yes, B::No});
    TestSupport::OnDialog close([](FXForm* window) {
        window->close();
        return true;
    });
    EXPECT_EQ(closed.Execute(), 0);
}

TEST_F(Dialogs, WindowShowsTitleTextAndHighlightedButtons)
{
    FXModalDialog dialog;
    dialog.SetTitle(QStringLiteral("Folder exists"));
    dialog.SetText(QStringLiteral("Install into it?"));
    dialog.SetButtons({FXMsgButton::Yes, FXMsgButton::No, FXMsgButton::Cancel});
    // Filled in by the callback and checked after the run, when the window can no longer be asked.
    QSize client;
    QList<FXButtonKind> kinds;
    QStringList texts;
    TestSupport::OnDialog onOpen([&](FXForm* window) {
        client = window->size();
        for (FXButton* b : dialog.ButtonControls())
            kinds.append(b->ButtonKind());
        for (FXTextBox* t : window->findChildren<FXTextBox*>())
            texts.append(t->Text());
        EXPECT_EQ(window->TitlebarHeight(), FXBaseDialog::TitlebarHeight);
        EXPECT_TRUE(window->CloseBox()->isHidden());
        // Ends the modal run; without it Execute would go on waiting.
        window->close();
        return true;
    });
    dialog.Execute();
    const QSize content = dialog.ContentSize();
    // The window is the measured contents plus 40 pixels across and 45 down.
    EXPECT_EQ(client, QSize(content.width() + 40, content.height() + 10 + 35));
    // The kinds follow the order of the buttons, so Yes is the highlighted one.
    EXPECT_EQ(kinds, (QList<FXButtonKind>{FXButtonKind::Accent, FXButtonKind::Normal, FXButtonKind::Normal}));
    EXPECT_TRUE(texts.contains(QStringLiteral("Folder exists")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Install into it?")));
}

// The programs' help text ends each line with a lone CR: every line shows
// as a line of its own, as the dialog's size was measured.
TEST_F(Dialogs, EveryLineOfACarriageReturnTextStandsOnItsOwn)
{
    FXModalDialog dialog;
    dialog.SetTitle(QStringLiteral("Help"));
    // Five lines, one of them empty. The empty one counts in the height check below and must not
    // collapse.
    const QStringList lines = {"Avalabile Parameters:", "", "--help -> Shows this information",
                               "--keep-app-data -> Keep the program's settings and data on this computer",
                               "--auto-delete -> Auto-delete installer when closed"};
    // Lone carriage returns between the lines and one at the end. The text box must hold a line
    // feed in place of each, the last included.
    dialog.SetText(lines.join('\r') + '\r');
    // Its members are read only inside the callback. After the run the pointer is just compared
    // with null, to show that the text box was found.
    FXTextBox* shown = nullptr;
    TestSupport::OnDialog onOpen([&](FXForm* window) {
        for (FXTextBox* t : window->findChildren<FXTextBox*>()) {
            if (t->Text().startsWith("Avalabile"))
                shown = t;
        }
        if (shown) {
            EXPECT_EQ(shown->Text(), lines.join('\n') + '\n');
            const int lineHeight = QFontMetrics(shown->font()).height();
            // At least five line heights: with a font 16 pixels high, that is 80. A text run
            // together into fewer lines would fall short.
            EXPECT_GE(shown->height(), int(lines.size()) * lineHeight);
            EXPECT_EQ(TestSupport::LayoutFaults(window), QStringList());
            window->grab().save(TestSupport::TestOutputDir("fluent_gallery") + "/dialog-help.png");
        }
        window->close();
        return true;
    });
    dialog.Execute();
    EXPECT_NE(shown, nullptr);
}

TEST_F(Dialogs, LongTextWidensInStepsOf50UpToAThird)
{
    FXHeaderedDialog dialog;
    dialog.AddButton(QStringLiteral("OK"));
    QString text;
    // Forty repeats of 34 characters, 1360 in all, far too much for one line at the starting
    // width.
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("Some words of a long explanation. ");
    dialog.SetText(text);
    // A single button needs 130 pixels, which is also the width from which the header starts to
    // grow.
    ASSERT_EQ(dialog.ButtonsWidth(), 130);
    const QSize header = dialog.HeaderSize(130);
    // Widths run 130, 180, 230 and so on, so the distance from 130 is a multiple of 50.
    EXPECT_EQ((header.width() - 130) % 50, 0);
    EXPECT_LE(header.width(), FXHeaderedDialog::MaxWidth);

    // The smallest such width whose text block is at most a third of it.
    const QFontMetrics metrics(dialog.TextFont());
    // Wraps the text at the given width, in a rectangle tall enough never to limit it. The integer
    // division then cuts the height to whole lines: 49 pixels at 16 a line become 48.
    auto textHeight = [&](int w) {
        return metrics.boundingRect(QRect(0, 0, w, 100000), Qt::TextWordWrap, text).height() / metrics.height()
               * metrics.height();
    };
    // One line of tolerance is allowed here. At a width of 630, for instance, the text may be 210
    // pixels high plus a line.
    EXPECT_LE(textHeight(header.width()), header.width() / 3 + metrics.height());
    // One step narrower must still be too tall, which shows that the growth stopped at the first
    // width that fits.
    EXPECT_GT(textHeight(header.width() - 50), (header.width() - 50) / 3);

    // Short texts keep the 400-pixel minimum of the contents.
    FXHeaderedDialog shortOne;
    shortOne.AddButton(QStringLiteral("OK"));
    shortOne.SetText(QStringLiteral("Done."));
    EXPECT_EQ(shortOne.ContentSize().width(), 400);
}

TEST_F(Dialogs, EndlessTextStopsAt1000AndWideTitlesAreCut)
{
    FXModalDialog dialog;
    // Every fifth letter becomes a space, giving 4000 short words that can wrap. The text still
    // never gets down to a third of the width, so only the limit can stop the growth.
    dialog.SetText(QString(20000, QLatin1Char('x')).replace(QLatin1String("xxxxx"), QLatin1String("xxxx ")));
    // Steps of 50 from 130 reach 980 and then 1030, so the limit itself is returned and not a
    // step.
    EXPECT_EQ(dialog.HeaderSize(130).width(), 1000);

    FXModalDialog titled;
    // A title of 400 wide letters with no space asks for far more than the limit, and must not
    // push the contents past it.
    titled.SetTitle(QString(400, QLatin1Char('W')));
    EXPECT_EQ(titled.HeaderSize(130).width(), 1000);
    EXPECT_EQ(titled.ContentSize().width(), 1000);
}

TEST_F(Dialogs, IconDialogMakesRoomForItsIcon)
{
    FXIconDialog dialog;
    dialog.SetText(QStringLiteral("Short."));
    FXModalDialog plain;
    plain.SetText(QStringLiteral("Short."));
    const QSize withIcon = dialog.HeaderSize(130);
    // The same short text in both dialogs, so the 60 pixels of difference are the icon's room
    // alone.
    EXPECT_EQ(withIcon.width(), plain.HeaderSize(130).width() + 60);
    // A single short line would be lower than this; the icon sets the least height.
    EXPECT_GE(withIcon.height(), 60);
}

TEST_F(Dialogs, TranslatedCaptionsReachNewDialogs)
{
    // Changes the table that all dialogs share, so it is done before the dialog opens. No buttons
    // are set: the default set already holds OK.
    DefaultButtonLabels()[size_t(FXMsgButton::OK)] = QStringLiteral("OK (de)");
    FXModalDialog dialog;
    bool found = false;
    TestSupport::OnDialog onOpen([&](FXForm* window) {
        found = buttonCaptioned(window, QStringLiteral("OK (de)")) != nullptr;
        window->close();
        return true;
    });
    dialog.Execute();
    EXPECT_TRUE(found);
}

TEST_F(Dialogs, MessageDialogSitsOverTheVisibleMainWindowAndSmokesIt)
{
    FXForm main;
    // The form is a local registered as the main one for the whole process, so it has to be
    // unregistered again before it goes out of scope.
    FXForm::SetMainForm(&main);
    main.resize(500, 400);
    main.move(200, 150);
    Render(&main);
    bool smoked = false;
    QPoint dialogCentre;
    QPoint mainAfterMove;
    TestSupport::OnDialog onOpen([&](FXForm* window) {
        // Read while the dialog is open, since the smoke must be gone once the call returns.
        smoked = main.Smoke();
        dialogCentre = window->geometry().center();
        // Dragging the dialog drags the main window along, centred under it.
        const QPoint mainBefore = main.pos();
        window->move(window->pos() + QPoint(40, 30));
        // Lets the main window follow the dialog before its new position is read.
        QCoreApplication::processEvents();
        mainAfterMove = main.pos() - mainBefore;
        buttonCaptioned(window, QStringLiteral("Yes"))->Click();
        return true;
    });
    EXPECT_EQ(FXShowMessageDialog(QStringLiteral("Sure?"), QStringLiteral("Really?"),
                                  {FXMsgButton::Yes, FXMsgButton::No}),
              FXModalResult::Yes);
    EXPECT_TRUE(smoked);
    EXPECT_FALSE(main.Smoke());
    // The main window's horizontal centre is 449 by QRect's reckoning. Halving whole pixels can
    // shift the result by one, hence the tolerance.
    EXPECT_NEAR(dialogCentre.x(), QRect(200, 150, 500, 400).center().x(), 1);
    EXPECT_NEAR(mainAfterMove.x(), 40, 1);
    EXPECT_NEAR(mainAfterMove.y(), 30, 1);
    FXForm::SetMainForm(nullptr);
}

TEST_F(Dialogs, ErrorDisplayCopiesTheMessage)
{
    // Emptied first, so that text left over from before cannot pass for the copied message.
    QGuiApplication::clipboard()->clear();
    QStringList captions;
    FXButtonKind closeKind = FXButtonKind::Normal;
    TestSupport::OnDialog copy([&](FXForm* window) {
        for (FXButton* b : window->findChildren<FXButton*>())
            captions.append(b->Text());
        closeKind = buttonCaptioned(window, QStringLiteral("Close"))->ButtonKind();
        // Nothing closes the window after this, unlike in the second callback: pressing Copy is
        // what ends the display here.
        buttonCaptioned(window, QStringLiteral("Copy"))->Click();
        return true;
    });
    ThemeManager()->ShowException(QStringLiteral("List index out of bounds (3)"));
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Close"), QStringLiteral("Copy"), QStringLiteral("Halt")}));
    EXPECT_EQ(closeKind, FXButtonKind::Accent);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("List index out of bounds (3)"));

    // With Halt switched off only Close and Copy remain. The caption list is emptied because the
    // callbacks append to it.
    ThemeManager()->SetExceptionDisplayHalt(false);
    captions.clear();
    TestSupport::OnDialog again([&](FXForm* window) {
        for (FXButton* b : window->findChildren<FXButton*>())
            captions.append(b->Text());
        window->close();
        return true;
    });
    ThemeManager()->ShowException(QStringLiteral("Again"));
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Close"), QStringLiteral("Copy")}));
}

// Fails on whatever event it is sent, standing in for a program's handler that lets an exception
// out.
class Thrower : public QObject {
protected:
    bool event(QEvent*) override { throw std::runtime_error("Boom in a handler"); }
};

TEST_F(Dialogs, ErrorsEscapingHandlersReachTheErrorDisplay)
{
    Thrower thrower;
    QStringList shown;
    TestSupport::OnDialog onOpen([&](FXForm* window) {
        for (FXTextBox* text : window->findChildren<FXTextBox*>())
            shown.append(text->Text());
        window->close();
        return true;
    });
    QEvent event(QEvent::User);
    // The guard is called directly, as the application would for each event. It must catch the
    // exception, show its message in a modal display and return false, so the callback has to be
    // waiting already.
    EXPECT_FALSE(FXApplication::NotifyGuarded(qApp, &thrower, &event));
    EXPECT_TRUE(shown.contains(QStringLiteral("Application error")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Boom in a handler")));
}

// Meant for the child process of the test below, since a successful Halt ends the process and
// never returns here.
void haltFromTheErrorDisplay()
{
    // Set before the error appears. Halt must keep this code and not put one of its own in its
    // place.
    ThemeManager()->SetExitCode(7);
    // Halt asks whether to end the program, in a dialog over the error display.
    TestSupport::DialogAnswer halt("Halt");
    // Both answers are prepared up front: the question opens from within the error display, while
    // ShowException is still blocking.
    TestSupport::DialogAnswer confirm("Yes");
    ThemeManager()->ShowException(QStringLiteral("Fatal"));
}

TEST_F(Dialogs, HaltEndsTheProcessWithTheExitCodeSoFar)
{
    // In this style the child starts the test program afresh and runs only this test. A plain fork
    // would copy a process whose other threads are gone.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(haltFromTheErrorDisplay(), ::testing::ExitedWithCode(7), "");
}

} // namespace
