// The themed window (drag, close box, smoke, modal runs) and the other
// controls: pop-up menu, edit box, text area, string list, icon view,
// scrolling area.

#include "FluentTestSupport.h"
#include "support/WindowDriving.h"

#include "fluent_kit/QFX.Button.h"
#include "fluent_kit/QFX.Dialogs.h"
#include "fluent_kit/QFX.Edit.h"
#include "fluent_kit/QFX.Forms.h"
#include "fluent_kit/QFX.IconView.h"
#include "fluent_kit/QFX.Layouts.h"
#include "fluent_kit/QFX.Memo.h"
#include "fluent_kit/QFX.PopupMenu.h"
#include "fluent_kit/QFX.ScrollBox.h"
#include "fluent_kit/QFX.StringList.h"
#include "fluent_kit/gallery/GalleryWindow.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace FluentTest;

namespace {

// Adds nothing to KitTest. Some tests leave the theme dark while others expect light colours such
// as 0xFBFBFB without choosing a mode, so these need a light theme at their start.
class Controls : public KitTest {};

// Refuses to close until the test says otherwise: the answer of FormCloseQuery is simply the flag,
// which can be flipped while the window stays open.
class StubbornForm : public FXForm {
public:
    bool AllowClose = false;

protected:
    bool FormCloseQuery() override { return AllowClose; }
};

// Builds one left-button event from a global point. The local position is worked out anew at each
// call, so a fixed global point still maps correctly after the window has moved under it.
void sendMouse(QWidget* target, QEvent::Type type, const QPoint& global)
{
    // The held-buttons argument is empty for a release only. A move sent after the release
    // therefore still claims that the left button is down.
    QMouseEvent event(type, QPointF(target->mapFromGlobal(global)), QPointF(global), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers before it returns, so the caller can check the window's position at once
    // without running the event loop.
    QCoreApplication::sendEvent(target, &event);
}

TEST_F(Controls, TitleBandDragsTheWindowByHandWithoutAWindowManager)
{
    FXForm window;
    window.resize(400, 300);
    window.move(100, 100);
    Render(&window);
    // Taken once, before the drag: y 20 is inside the title band. The later points are offsets
    // from this one, not from the moving window.
    const QPoint start = window.mapToGlobal(QPoint(150, 20));
    sendMouse(&window, QEvent::MouseButtonPress, start);
    sendMouse(&window, QEvent::MouseMove, start + QPoint(30, 25));
    // The window follows the pointer's offset exactly: 100 + 30 and 100 + 25.
    EXPECT_EQ(window.pos(), QPoint(130, 125));
    sendMouse(&window, QEvent::MouseButtonRelease, start + QPoint(30, 25));
    // This move still reports the left button as held, so only the window's own record of the
    // release can stop it. A drag that lingered would put the window at (180, 180).
    sendMouse(&window, QEvent::MouseMove, start + QPoint(80, 80));
    EXPECT_EQ(window.pos(), QPoint(130, 125));

    // Below the band nothing moves, unless the whole background drags.
    const QPoint body = window.mapToGlobal(QPoint(150, 200));
    // The same three events are sent twice, first with the background drag off and then with it
    // on. The point stays valid for both rounds because the first one leaves the window where it
    // was.
    sendMouse(&window, QEvent::MouseButtonPress, body);
    sendMouse(&window, QEvent::MouseMove, body + QPoint(10, 10));
    sendMouse(&window, QEvent::MouseButtonRelease, body + QPoint(10, 10));
    EXPECT_EQ(window.pos(), QPoint(130, 125));
    window.SetDragOnBackground(true);
    sendMouse(&window, QEvent::MouseButtonPress, body);
    sendMouse(&window, QEvent::MouseMove, body + QPoint(10, 10));
    sendMouse(&window, QEvent::MouseButtonRelease, body + QPoint(10, 10));
    // Both earlier offsets add up: 130 + 10 and 125 + 10.
    EXPECT_EQ(window.pos(), QPoint(140, 135));
}

TEST_F(Controls, CloseBoxAsksTheWindowFirst)
{
    StubbornForm window;
    window.resize(300, 200);
    Render(&window);
    QWidget* close = window.CloseBox();
    ASSERT_TRUE(close->isVisible());
    // The box sits flush with the right edge and starts at the very top, 40 pixels high.
    EXPECT_EQ(close->geometry(), QRect(300 - FXForm::CloseBoxWidth, 0, FXForm::CloseBoxWidth, 40));
    QTest::mouseClick(close, Qt::LeftButton);
    // The click reached the box, but the form's refusal must keep the window open. The second
    // click differs only in the flag.
    EXPECT_TRUE(window.isVisible());
    window.AllowClose = true;
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());

    window.SetTitlebarClose(false);
    // The window itself is closed by now, so isVisible would be false in any case. isHidden tells
    // whether the box was itself hidden.
    EXPECT_TRUE(close->isHidden());
}

// Without a window manager a press that reaches the window's background
// starts a drag that grabs the mouse: a control must keep its own presses,
// or it never sees the release that makes the click. The clicks go through
// the window, as the platform's do.
TEST_F(Controls, ControlsTakeTheirOwnClicksWhereTheBackgroundDrags)
{
    // A dialog's button: the whole dialog background drags.
    int result = -1;
    QString said;
    {
        // Must exist before the dialog is opened, since the call below blocks until a button ends
        // it. The inner scope ends the helper before the next window is shown.
        TestSupport::DialogAnswer ok("Ok");
        result = FXShowMessageDialog("Folder exists", "Install into it?", {FXMsgButton::OK, FXMsgButton::Cancel});
        EXPECT_TRUE(ok.answered());
    }
    EXPECT_EQ(result, 1);

    // The close box, in the title band that drags.
    FXForm window;
    window.resize(400, 300);
    window.show();
    // The click travels through the platform window, so that window has to be on screen first. The
    // handle exists only once show has been called.
    ASSERT_TRUE(TestSupport::WaitFor([&] { return window.windowHandle()->isExposed(); }));
    TestSupport::Click(window.CloseBox());
    EXPECT_FALSE(window.isVisible());

    // A button placed in the title band, as the gallery's theme switch.
    FluentGallery::GalleryWindow gallery;
    gallery.show();
    ASSERT_TRUE(TestSupport::WaitFor([&] { return gallery.windowHandle()->isExposed(); }));
    // Remembered before the click: if the press fell through to the band and began a drag, the
    // position could differ afterwards.
    const QPoint where = gallery.pos();
    // A precondition of the test. Were the switch below the title band, the click would say
    // nothing about controls in a dragging area.
    ASSERT_LT(gallery.DarkSwitch()->geometry().bottom(), gallery.TitlebarHeight());
    TestSupport::Click(gallery.DarkSwitch());
    EXPECT_TRUE(ThemeManager()->DarkTheme());
    EXPECT_EQ(gallery.pos(), where);
}

TEST_F(Controls, TextsAndLabelsOfADialogAreItsBackground)
{
    if (QGuiApplication::platformName() == "wayland")
        GTEST_SKIP() << "a Wayland compositor moves windows only for its own input devices";
    // Pressed on its text, the dialog moves; its buttons still click.
    QPoint moved;
    // Runs while FXShowMessageDialog further down is blocking, so the captured locals are still
    // alive. It reports false when the text is not found or the dialog is not exposed in time.
    TestSupport::OnDialog drag([&](FXForm* dialog) {
        FXTextBox* text = nullptr;
        for (FXTextBox* box : dialog->findChildren<FXTextBox*>()) {
            if (box->Text() == "Install into it?")
                text = box;
        }
        if (!text || !TestSupport::WaitFor([dialog] { return dialog->windowHandle()->isExposed(); }))
            return false;
        const QPoint start = dialog->pos();
        TestSupport::DragBy(dialog, text, QPoint(25, 15));
        // Measured as a difference because the dialog picks its own starting place.
        moved = dialog->pos() - start;
        // The click on Ok is what lets the blocked call return, and with the result 1 that is
        // expected of it. It comes last so the drag is measured on an open dialog.
        for (FXButton* button : dialog->findChildren<FXButton*>()) {
            if (button->Text() == "Ok")
                TestSupport::Click(button);
        }
        return true;
    });
    EXPECT_EQ(FXShowMessageDialog("Folder exists", "Install into it?", {FXMsgButton::OK}), 1);
    EXPECT_EQ(moved, QPoint(25, 15));
}

TEST_F(Controls, ModalRunEndsWithTheButtonsResult)
{
    FXForm window;
    window.resize(300, 200);
    auto* ok = new FXButton(&window);
    ok->SetModalResult(1);
    // ShowModal blocks in its own event loop, so the click has to be queued beforehand. Naming the
    // button as context drops the timer should the button be destroyed first.
    QTimer::singleShot(20, ok, [ok] { ok->Click(); });
    EXPECT_EQ(window.ShowModal(), 1);
    EXPECT_FALSE(window.isVisible());

    // The same form is run again and closed without a button. The result must be 0, so the 1 of
    // the first run may not linger.
    QTimer::singleShot(20, &window, [&window] { window.close(); });
    EXPECT_EQ(window.ShowModal(), 0);
}

TEST_F(Controls, SmokeDimsTheWindow)
{
    FXForm window;
    window.resize(200, 150);
    // One fixed point is compared in three pictures: plain, smoked and plain again. Smoke only has
    // to darken it, but removing smoke must bring back the exact colour.
    const FXColor plain = PixelAt(Render(&window), 100, 100);
    window.SetSmoke(true);
    const FXColor smoked = PixelAt(Render(&window), 100, 100);
    EXPECT_LT(FXRed(smoked), FXRed(plain));
    window.SetSmoke(false);
    EXPECT_EQ(Hex(PixelAt(Render(&window), 100, 100)), Hex(plain));
}

TEST_F(Controls, PopupMenuChoosesAndTicks)
{
    FXPopupMenu menu;
    // Without an animation the geometry and the visibility are final as soon as Popup returns, so
    // the test need not wait.
    menu.SetAnimationStyle(FXAnimateSelection::Instant);
    // The items are rebuilt just before the menu opens. Clear comes first, or a second Popup would
    // add three more items to the old ones.
    QObject::connect(&menu, &FXPopupMenu::OnBeforePopup, &menu, [&menu] {
        menu.Clear();
        menu.AddItem(QStringLiteral("Deutsch"));
        menu.AddItem(QStringLiteral("English"), true);
        menu.AddItem(QStringLiteral("Română"));
    });
    QSignalSpy chosen(&menu, &FXPopupMenu::OnItemClick);
    // Makes the width in the geometry check independent of the font and the captions.
    menu.SetMinimumWidth(300);
    menu.Popup(QPoint(50, 60));
    ASSERT_TRUE(menu.isVisible());
    EXPECT_EQ(menu.ItemCount(), 3);
    // Three rows plus 8 pixels in all for the edges above and below them.
    EXPECT_EQ(menu.geometry(), QRect(50, 60, 300, 3 * FXPopupMenu::ItemHeight + 8));
    EXPECT_TRUE(menu.Item(1)->Checked());

    // The first Up in a freshly opened menu goes to the last item, index 2 of three.
    QTest::keyClick(&menu, Qt::Key_Up);
    EXPECT_EQ(menu.HotItem(), 2);
    QTest::keyClick(&menu, Qt::Key_Return);
    EXPECT_FALSE(menu.isVisible());
    ASSERT_EQ(chosen.size(), 1);
    // The signal carries a pointer to the item, so its text is read here, before the second Popup
    // clears the menu.
    EXPECT_EQ(chosen.first().at(0).value<FXPopupItem*>()->Text(), QStringLiteral("Română"));

    // The ticked item carries the check-mark glyph in the menu's text colour.
    ThemeManager()->SetDarkThemeMode(FXDarkSetting::ForceDark);
    menu.Popup(QPoint(50, 60));
    const QImage image = menu.grab().toImage();
    // Limited to the check column of row 1, so the white caption beside it cannot pass for the
    // tick. The same column of unticked row 0 is the counter-check.
    const QRect tickColumn(0, menu.ItemRect(1).top(), FXPopupMenu::CheckColumn, FXPopupMenu::ItemHeight);
    EXPECT_TRUE(HasColor(image, tickColumn, 0xFFFFFF, 40));
    EXPECT_FALSE(HasColor(image, QRect(0, menu.ItemRect(0).top(), FXPopupMenu::CheckColumn, 30), 0xFFFFFF, 40));
    EXPECT_EQ(Hex(PixelAt(image, 150, 4)), Hex(0x2B2B2B));
    QTest::keyClick(&menu, Qt::Key_Escape);
    EXPECT_FALSE(menu.isVisible());
    // Escape closes the menu without a choice: the count stays at the one from Return.
    EXPECT_EQ(chosen.size(), 1);
}

TEST_F(Controls, EditBoxTextAndFocusLine)
{
    QWidget page;
    page.resize(300, 100);
    auto* edit = new FXEdit(&page);
    edit->setGeometry(10, 10, 250, 32);
    // A second control that can take the focus, so the edit box can be drawn without it.
    auto* other = new FXButton(&page);
    other->setGeometry(10, 60, 100, 30);
    // Attached before SetText, which must report a change made by code too, and just once.
    QSignalSpy changes(edit, &FXEdit::OnChange);
    edit->SetText(QStringLiteral("/opt/Tarvel Software"));
    EXPECT_EQ(edit->Editor()->text(), QStringLiteral("/opt/Tarvel Software"));
    EXPECT_EQ(changes.size(), 1);

    // The edit box covers y 10 to 41, so rows 40 and 41 are its lowest two. The strip is inset at
    // both ends to stay clear of the corners.
    const QRect bottom(15, 40, 200, 2);
    // Focus needs an active window, so this one is shown for real (off screen).
    page.show();
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    // Showing the page may already have given the edit box the focus, so it is taken away before
    // the unfocused picture.
    other->setFocus();
    QCoreApplication::processEvents();
    QImage image = page.grab().toImage();
    EXPECT_FALSE(HasColor(image, bottom, ThemeManager()->AccentColor()));
    edit->setFocus();
    QCoreApplication::processEvents();
    // The focus given to FXEdit must end up in the inner line editor, which receives the typing.
    ASSERT_TRUE(edit->Editor()->hasFocus());
    image = page.grab().toImage();
    EXPECT_TRUE(HasColor(image, bottom, ThemeManager()->AccentColor()));
    // This point is inside the box but right of the text, so it shows the fill of the focused box.
    EXPECT_EQ(Hex(PixelAt(image, 250, 20)), Hex(0xFBFBFB));
}

TEST_F(Controls, TextAreaIsReadOnlyAndThemed)
{
    FXMemo memo;
    memo.resize(300, 120);
    memo.SetText(QStringLiteral("Line one\nLine two"));
    // AddLine supplies the line break itself; the text set before it ends without one.
    memo.AddLine(QStringLiteral("Line three"));
    EXPECT_TRUE(memo.ReadOnly());
    EXPECT_EQ(memo.Text(), QStringLiteral("Line one\nLine two\nLine three"));
    ThemeManager()->SetDarkThemeMode(FXDarkSetting::ForceDark);
    const QImage image = Render(&memo);
    // Near the lower right corner, beyond the three short lines, so the area's background is read
    // and not a letter.
    EXPECT_EQ(Hex(PixelAt(image, 290, 110)), Hex(0x2B2B2B));
    EXPECT_EQ(memo.Editor()->palette().color(QPalette::Text), QColor(Qt::white));
}

TEST_F(Controls, StringListFlowsCellsIntoRows)
{
    FXStringList list;
    list.resize(320, 200);
    // Four lines give three items: the blank one is dropped, while the repeated caption is kept as
    // a cell of its own.
    list.SetText(QStringLiteral("Reactorium\nReactorium\n\nThird"));
    ASSERT_EQ(list.Items().size(), 3);
    EXPECT_EQ(list.ItemRect(0), QRect(0, 0, 150, list.ItemHeight()));
    EXPECT_EQ(list.ItemRect(1), QRect(158, 0, 150, list.ItemHeight()));
    // Cells are 150 wide with gaps of 8. The second ends at 308; a third would run from 316 to
    // 466, past the width of 320, so it starts a new row.
    EXPECT_EQ(list.ItemRect(2), QRect(0, list.ItemHeight() + 8, 150, list.ItemHeight()));
    EXPECT_EQ(list.ItemAt(QPoint(160, 5)), 1);
    // x 154 falls in the gap between the cells, from 150 to 157, and belongs to no item.
    EXPECT_EQ(list.ItemAt(QPoint(154, 5)), -1);
    EXPECT_EQ(Hex(PixelAt(Render(&list), 75, 3)), Hex(0xFBFBFB));
}

TEST_F(Controls, IconViewDrawsItsGlyphInTheChosenColour)
{
    FXIconView icon;
    icon.resize(60, 60);
    icon.SetGlyph(0xE73B); // the filled box
    QImage image = Render(&icon);
    EXPECT_EQ(Hex(PixelAt(image, 30, 30)), Hex(0x1B1B1A));
    icon.SetUseAccentColor(true);
    image = icon.grab().toImage();
    EXPECT_EQ(Hex(PixelAt(image, 30, 30)), Hex(ThemeManager()->AccentColor()));
    icon.SetIconSize(20);
    icon.SetLayoutHorizontal(TLayout::Beginning);
    // Only the horizontal place was changed. Vertically the glyph stays centred: (60 - 20) / 2 =
    // 20.
    EXPECT_EQ(icon.GlyphRect(), QRect(0, 20, 20, 20));
}

TEST_F(Controls, ScrollingAreaGrowsWithItsDockedGroups)
{
    FXScrollBox box;
    box.resize(300, 100);
    // Each group takes 60 pixels plus its bottom margin of 6. Three make 198, more than the box's
    // 100, so it has to scroll. The width of 10 is replaced by the docking.
    for (int i = 0; i < 3; ++i) {
        auto* group = new FXLayout(box.Contents());
        group->resize(10, 60);
        FXSideValues margins;
        margins.Bottom = 6;
        group->SetMarginsFill(margins);
        group->SetAlign(FXAlign::Top);
    }
    Render(&box);
    QCoreApplication::processEvents();
    EXPECT_EQ(box.Contents()->height(), 3 * 66);
    EXPECT_GT(box.Scroller()->verticalScrollBar()->maximum(), 0);
    const auto groups = box.Contents()->findChildren<FXLayout*>();
    // The third group starts below two full steps of 66. The children come in the order they were
    // created, which makes index 2 the last one.
    EXPECT_EQ(groups[2]->geometry().top(), 132);
    // Compared with the viewport and not with the box's 300, since a scroll bar can take part of
    // that width.
    EXPECT_EQ(groups[2]->width(), box.Scroller()->viewport()->width());
}

} // namespace
