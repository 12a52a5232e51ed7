// FXButton: colours per kind and state, checking, state text, drop-down,
// modal results, keyboard, auto-repeat, cross-fade, layout and rendering.

#include "FluentTestSupport.h"

#include "fluent_kit/QFX.Button.h"
#include "fluent_kit/QFX.Forms.h"
#include "fluent_kit/QFX.PopupMenu.h"

#include <QFontMetrics>
#include <QSignalSpy>
#include <QTest>

using namespace FluentTest;

namespace {

// Inherits the reset before and after each test, so a test may force dark mode and leave it that
// way.
class Button : public KitTest {};

// One row of the colour table: the inputs that select a colour set, then five of its colours,
// written as 0x00BBGGRR.
struct KindCase {
    const char* name;
    bool dark;
    FXButtonKind kind;
    bool checked;
    FXColor backNone, backHover, backPress;
    FXColor foreNone, forePress;
};

// Light: B F3F3F3, F 1B1B1A, I FBFBFB; dark: B 202020, F FFFFFF, I 2B2B2B;
// accent RGB 50, 170, 255 (the fallback system accent brightened by 50).
TEST_F(Button, ColoursPerKindAndState)
{
    // The pressed foreground, except for the link row, is the normal foreground blended 100/255
    // toward the normal background. In "accent light", red goes from F3 (243) toward 32 (50): 193
    // * 100 / 255 truncates to 75, and 243 - 75 = 168, or A8. Accent hover and press shift each
    // channel by 10 and 15, up in light and down in dark, clamped at 255: AA + 10 is B4, AA - 10
    // is A0.
    const KindCase cases[] = {
        {"normal light", false, FXButtonKind::Normal, false, 0xFFFFFF, 0xF5F5F5, 0xFFFFFF, 0x1B1B1A, 0x747473},
        {"normal dark", true, FXButtonKind::Normal, false, 0x262626, 0x303030, 0x212121, 0xFFFFFF, 0xAAAAAA},
        {"accent light", false, FXButtonKind::Accent, false, 0xFFAA32, 0xFFB43C, 0xFFB941, 0xF3F3F3, 0xF7D7A8},
        {"accent dark", true, FXButtonKind::Accent, false, 0xFFAA32, 0xF5A028, 0xF09B23, 0x202020, 0x775627},
        {"flat light", false, FXButtonKind::Flat, false, 0xF3F3F3, 0xE9E9E9, 0xFFFFFF, 0x1B1B1A, 0x6F6F6F},
        {"flat dark", true, FXButtonKind::Flat, false, 0x202020, 0x2A2A2A, 0x212121, 0xFFFFFF, 0xA8A8A8},
        {"link light", false, FXButtonKind::Link, false, 0xF3F3F3, 0xE9E9E9, 0xF8F8F8, 0xFFAA32, 0xFFB43C},
        {"toggle unchecked is normal", false, FXButtonKind::Toggle, false, 0xFFFFFF, 0xF5F5F5, 0xFFFFFF, 0x1B1B1A,
         0x747473},
        {"toggle checked is accent", false, FXButtonKind::Toggle, true, 0xFFAA32, 0xFFB43C, 0xFFB941, 0xF3F3F3,
         0xF7D7A8},
        {"dropdown checked is accent", true, FXButtonKind::Dropdown, true, 0xFFAA32, 0xF5A028, 0xF09B23, 0x202020,
         0x775627},
        {"flat toggle unchecked is flat", false, FXButtonKind::FlatToggle, false, 0xF3F3F3, 0xE9E9E9, 0xFFFFFF,
         0x1B1B1A, 0x6F6F6F},
    };
    for (const KindCase& c : cases) {
        // The mode is set before the button is built, so this table does not test whether a live
        // button follows a mode change.
        ThemeManager()->SetDarkThemeMode(c.dark ? FXDarkSetting::ForceDark : FXDarkSetting::ForceLight);
        FXButton button;
        button.SetButtonKind(c.kind);
        button.SetChecked(c.checked);
        // The reference is taken after the setters and points at colours held for this button, so
        // it must not outlive the loop body.
        const FXColorStateSet& s = button.ButtonColors();
        EXPECT_EQ(Hex(s.BackGroundNone), Hex(c.backNone)) << c.name;
        EXPECT_EQ(Hex(s.BackGroundHover), Hex(c.backHover)) << c.name;
        EXPECT_EQ(Hex(s.BackGroundPress), Hex(c.backPress)) << c.name;
        EXPECT_EQ(Hex(s.ForeGroundNone), Hex(c.foreNone)) << c.name;
        EXPECT_EQ(Hex(s.ForeGroundPress), Hex(c.forePress)) << c.name;
    }
}

// One button passes through the kinds in turn, so the order matters: the arrow check proves that
// leaving Link undoes the hand cursor that Link had set.
TEST_F(Button, BorderAndCursorPerKind)
{
    FXButton button;
    EXPECT_EQ(button.BorderWidth(), 1);
    button.SetButtonKind(FXButtonKind::Flat);
    EXPECT_EQ(button.BorderWidth(), 0);
    button.SetButtonKind(FXButtonKind::Link);
    EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
    button.SetButtonKind(FXButtonKind::Normal);
    EXPECT_EQ(button.cursor().shape(), Qt::ArrowCursor);
    // A cursor chosen by hand stays.
    button.setCursor(Qt::CrossCursor);
    button.SetButtonKind(FXButtonKind::Link);
    EXPECT_EQ(button.cursor().shape(), Qt::CrossCursor);
}

TEST_F(Button, DisabledAccentIsGrey)
{
    FXButton button;
    button.SetButtonKind(FXButtonKind::Accent);
    button.setEnabled(false);
    EXPECT_EQ(Hex(button.ButtonColors().BackGroundNone), Hex(0x9E9E9E));
    EXPECT_EQ(Hex(button.ButtonColors().ForeGroundNone), Hex(0xBFBFBF));
    // Column 6 lies left of the caption, which begins at 8 (see LayoutRectangles), so no letter
    // covers the sampled pixel and it shows the plain fill.
    EXPECT_EQ(Hex(PixelAt(Render(&button), 6, 17)), Hex(0x9E9E9E));
}

TEST_F(Button, TogglesAndTheirOwner)
{
    FXButton own;
    own.SetButtonKind(FXButtonKind::Toggle);
    QSignalSpy checks(&own, &FXButton::OnCheck);
    own.Click();
    EXPECT_TRUE(own.Checked());
    EXPECT_EQ(Hex(own.ButtonColors().BackGroundNone), Hex(ThemeManager()->AccentColor()));

    // The installer's all-users toggle leaves checking to its owner.
    FXButton owned;
    owned.SetButtonKind(FXButtonKind::Toggle);
    owned.SetAutomaticCheck(false);
    QSignalSpy ownedChecks(&owned, &FXButton::OnCheck);
    owned.Click();
    EXPECT_FALSE(owned.Checked());
    // The signal still comes once although the state has not changed; that is how the owner learns
    // of the click and can then call SetChecked itself.
    EXPECT_EQ(ownedChecks.size(), 1);
    owned.SetChecked(true);
    EXPECT_EQ(Hex(owned.ButtonColors().BackGroundNone), Hex(ThemeManager()->AccentColor()));
}

TEST_F(Button, CheckedTagAmongSiblings)
{
    QWidget row;
    auto* a = new FXButton(&row);
    auto* b = new FXButton(&row);
    a->SetTag(1);
    b->SetTag(2);
    // With nothing checked, the button that is asked answers with the tag it holds itself; once a
    // sibling is checked, that sibling's tag wins.
    EXPECT_EQ(a->GetCheckedTag(), 1);
    b->SetChecked(true);
    EXPECT_EQ(a->GetCheckedTag(), 2);
}

TEST_F(Button, StateTextShowsForItsDurationAfterAClick)
{
    FXButton copy;
    copy.SetText(QStringLiteral("Copy"));
    copy.SetStateText(QStringLiteral("Copied to the clipboard"));
    copy.SetAutoStateToggle(true);
    copy.SetStateDuration(80);
    // Measured before the click, so that the last width check proves the short caption is back and
    // not just the flag cleared.
    const int plainWidth = copy.TextRect().width();
    QSignalSpy ended(&copy, &FXButton::OnStateTimeEnded);
    copy.Click();
    EXPECT_TRUE(copy.StateEnabled());
    // Waits on the signal instead of sleeping for 80 ms, so a slow machine does not fail the test.
    EXPECT_TRUE(WaitFor([&] { return !ended.isEmpty(); }));
    EXPECT_FALSE(copy.StateEnabled());
    EXPECT_EQ(copy.TextRect().width(), plainWidth);

    // Without a duration every click flips the state text.
    copy.SetStateDuration(0);
    copy.Click();
    EXPECT_TRUE(copy.StateEnabled());
    copy.Click();
    EXPECT_FALSE(copy.StateEnabled());
}

TEST_F(Button, DropDownOpensItsMenuUnderItself)
{
    FXForm window;
    window.resize(400, 300);
    auto* button = new FXButton(&window);
    button->setGeometry(50, 100, 120, 35);
    button->SetButtonKind(FXButtonKind::Dropdown);
    FXPopupMenu menu;
    // The menu is filled at the moment it opens. Clearing first keeps a further opening from
    // adding the item twice, and the count of 1 below shows that the handler ran before the menu
    // was shown.
    QObject::connect(&menu, &FXPopupMenu::OnBeforePopup, &menu, [&menu] {
        menu.Clear();
        menu.AddItem(QStringLiteral("A"));
    });
    button->SetDropDown(&menu);
    QSignalSpy dropped(button, &FXButton::OnDropDown);
    Render(&window);
    button->Click();
    // Checked straight after Click, so opening the menu must not block until it closes. The test
    // stops here on failure because the position and width below mean little for a hidden menu.
    ASSERT_TRUE(menu.isVisible());
    // Five pixels below the button: its height of 35 plus 5 gives local (0, 40), which is (50,
    // 140) in the window.
    EXPECT_EQ(menu.pos(), button->mapToGlobal(QPoint(0, button->height() + 5)));
    EXPECT_GE(menu.width(), button->width());
    EXPECT_EQ(menu.ItemCount(), 1);
    EXPECT_EQ(dropped.size(), 1);
    menu.hide();
}

TEST_F(Button, ClickGivesTheFormItsModalResult)
{
    FXForm window;
    auto* yes = new FXButton(&window);
    yes->SetModalResult(6);
    yes->Click();
    EXPECT_EQ(window.ModalResult(), 6);

    // Clears the 6 left by the first click; otherwise the last check could not tell a withheld
    // result from a stale one.
    window.SetModalResult(0);
    // The handler gets a pointer to the click's own flag, so it has to run directly inside Click;
    // clearing the flag keeps the result from the form.
    QObject::connect(yes, &FXButton::OnBeforeModalResult, yes, [](FXButton*, bool* send) { *send = false; });
    yes->Click();
    EXPECT_EQ(window.ModalResult(), 0);
}

TEST_F(Button, KeyboardClicksAndDialogKeys)
{
    FXForm window;
    window.resize(300, 200);
    auto* ok = new FXButton(&window);
    ok->setGeometry(10, 50, 100, 35);
    ok->SetDefault(true);
    auto* cancel = new FXButton(&window);
    cancel->setGeometry(120, 50, 100, 35);
    cancel->SetCancel(true);
    QSignalSpy okClicks(ok, &FXButton::OnClick);
    QSignalSpy cancelClicks(cancel, &FXButton::OnClick);
    Render(&window);

    // Space goes to the button itself, while Return and Escape below are sent to the window, which
    // must pass them on to the default and the cancel button. The counts add up over the test:
    // cancel reaches 2 through Space and Escape, and ok stays at 1 because Shift+Return must not
    // trigger it.
    QTest::keyClick(cancel, Qt::Key_Space);
    EXPECT_EQ(cancelClicks.size(), 1);
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_EQ(okClicks.size(), 1);
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_EQ(cancelClicks.size(), 2);
    QTest::keyClick(&window, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(okClicks.size(), 1);
}

TEST_F(Button, AutoRepeatWhilePressed)
{
    FXButton button;
    button.SetRepeatWhenPressed(true);
    QSignalSpy clicks(&button, &FXButton::OnClick);
    Render(&button);
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(20, 15));
    // Neither the press itself nor the first 400 ms may click: repeating starts only after a
    // longer delay.
    QTest::qWait(400);
    EXPECT_EQ(clicks.size(), 0);
    EXPECT_TRUE(WaitFor([&] { return clicks.size() >= 3; }, 2000));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(20, 15));
    // Read after the release, so a click caused by the release itself is already counted and only
    // a repeat that goes on would raise the number.
    const qsizetype afterRelease = clicks.size();
    QTest::qWait(200);
    EXPECT_EQ(clicks.size(), afterRelease);
}

TEST_F(Button, CrossFadeRunsFromThePreviousStateColour)
{
    FXButton button;
    Render(&button);
    // Both colours are copied before the pointer enters, as the fixed ends that the fade is
    // measured against.
    const FXColor none = button.ButtonColors().BackGroundNone;
    const FXColor hover = button.ButtonColors().BackGroundHover;
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    // The event is sent directly, so the test does not depend on where the real mouse pointer is.
    QCoreApplication::sendEvent(&button, &enter);
    ASSERT_EQ(button.InteractionState(), FXControlState::Hover);
    EXPECT_TRUE(button.FadeRunning());
    // No events are processed between the enter event and this check, so the fade still stands at
    // its start and shows the old colour. It ends at position 255, where the blend has fully
    // reached the hover colour.
    EXPECT_EQ(Hex(button.CurrentFillColor()), Hex(none));
    ASSERT_TRUE(WaitFor([&] { return !button.FadeRunning(); }));
    EXPECT_EQ(button.AnimPos(), 255);
    EXPECT_EQ(Hex(button.CurrentFillColor()), Hex(hover));

    // Without the animation the colour changes at once.
    button.SetAnimation(false);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&button, &leave);
    EXPECT_FALSE(button.FadeRunning());
    EXPECT_EQ(Hex(button.CurrentFillColor()), Hex(none));
}

TEST_F(Button, DropDownArrowBouncesOnPressAndBack)
{
    FXButton button;
    button.SetButtonKind(FXButtonKind::Dropdown);
    Render(&button);
    // An eighth of the font height, rounded: a height of 16 gives 2 pixels.
    const int drop = FXNearest(QFontMetrics(button.font()).height() / 8.0);
    // With a drop of 0 the resting and the pressed arrow would look alike, and the checks below
    // would prove nothing.
    ASSERT_GT(drop, 0);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&button, &enter);
    // Lets the hover fade finish first, so that the next wait measures the press alone.
    ASSERT_TRUE(WaitFor([&] { return !button.FadeRunning(); }));
    EXPECT_EQ(button.ArrowOffset(), 0);

    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(button.ArrowOffset(), 0);
    ASSERT_TRUE(WaitFor([&] { return !button.FadeRunning(); }));
    EXPECT_EQ(button.ArrowOffset(), drop);

    // Without a menu the click on release opens nothing that could take the pointer or hold the
    // button's state.
    button.SetDropDown(nullptr);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(WaitFor([&] { return !button.FadeRunning(); }));
    EXPECT_EQ(button.ArrowOffset(), 0);
}

TEST_F(Button, LayoutRectangles)
{
    FXButton button;
    button.resize(140, 35);
    const int h = QFontMetrics(button.font()).height();
    // The icon's side is 1.25 times the font height: 16 gives 20. The expected rectangles are
    // built from h and f because the font differs between machines.
    const int f = FXNearest(h * 1.25);
    // Line width 3, margin 0 and 5 pixels inside the edge.
    EXPECT_EQ(button.CaptionRect(), QRect(8, 8, 124, 19));
    EXPECT_EQ(button.TextRect(), button.CaptionRect());
    EXPECT_EQ(button.TextDrawFlags() & Qt::TextWordWrap, int(Qt::TextWordWrap));

    button.SetButtonKind(FXButtonKind::Dropdown);
    // The arrow's box ends at the same inset, 140 - 8 = 132, and is at least 30 wide: a font
    // height of 16 gives x = 102.
    EXPECT_EQ(button.IndicatorRect(), QRect(132 - qMax(h, 30), 8, qMax(h, 30), 19));
    // QRect::right() is the last column inside, so a difference of 6 leaves 5 free columns: with
    // the box at 102 the caption ends at 96.
    EXPECT_EQ(button.CaptionRect().right(), button.IndicatorRect().left() - 6);

    button.SetButtonKind(FXButtonKind::Normal);
    button.SetText(QStringLiteral("Next"));
    button.SetImage(FXIconSelect::Glyph(0xE101));
    // As wide as the painter draws it, the overhang of its last glyph included.
    const int w = QFontMetrics(button.font()).boundingRect(QRect(0, 0, 1000, 100), Qt::AlignLeft, QStringLiteral("Next")).width();
    // The centring sum leaves out the 5 pixel gap between icon and text. With w = 30 and f = 20,
    // the icon starts at 8 + (124 - 50) / 2 = 45 and the text at 45 + 20 + 5 = 70. An icon taller
    // than 19 gives a negative height difference, which integer division truncates toward zero.
    EXPECT_EQ(button.IconRect(), QRect(8 + FXNearest((124 - w - f) / 2.0), 8 + (19 - f) / 2, f, f));
    EXPECT_EQ(button.TextRect().left(), button.IconRect().right() + 1 + 5);
    EXPECT_EQ(button.TextRect().width(), w);

    button.SetImageLayout(FXDrawLayout::Right);
    button.SetLayoutHorizontal(TLayout::Ending);
    EXPECT_EQ(button.IconRect().right(), button.CaptionRect().right());
    EXPECT_EQ(button.TextRect().right() + 1 + 5, button.IconRect().left());

    // A text wider than the room starts at the caption's left and is cut.
    button.SetImageLayout(FXDrawLayout::Left);
    button.SetText(QStringLiteral("A caption far too long for this button"));
    EXPECT_EQ(button.IconRect().left(), 8);
    // Here too only the icon's side is taken off, not the gap: f = 20 leaves 104.
    EXPECT_EQ(button.TextRect().width(), 124 - f);

    button.resize(200, 145);
    button.SetText(QStringLiteral("All users"));
    button.SetImageLayout(FXDrawLayout::Top);
    button.SetLayoutHorizontal(TLayout::Center);
    const QRect c = button.CaptionRect();
    const int line = QFontMetrics(button.font()).boundingRect(c, Qt::AlignHCenter, QStringLiteral("All users")).height();
    // Icon, gap and text line are centred as one column, this time with the gap counted. The
    // caption is 184 by 129, so f = 20 and a line of 16 make 41: the icon's top is 8 + (129 - 41)
    // / 2 = 52 and the text's is 52 + 20 + 5 = 77.
    const int column = f + 5 + line;
    EXPECT_EQ(button.IconRect(), QRect(c.left() + (c.width() - f) / 2, c.top() + (c.height() - column) / 2, f, f));
    EXPECT_EQ(button.TextRect(), QRect(c.left(), button.IconRect().bottom() + 1 + 5, c.width(), line));

    // A caption as wide as its advance: its last letter overhangs, so it
    // wraps, and it gets both of its lines.
    const QString words = QStringLiteral("Installation für alle Benutzer");
    // The added 16 are the two insets of 8, which makes the caption exactly as wide as the
    // advance.
    button.resize(QFontMetrics(button.font()).horizontalAdvance(words) + 16, 145);
    button.SetText(words);
    EXPECT_GE(button.TextRect().height(), 2 * h);
    const QRect wrapped = QFontMetrics(button.font()).boundingRect(button.TextRect(), button.TextDrawFlags(), words);
    // Measured again with the button's own flags, so the text is wrapped as in painting and must
    // fit the rectangle whole.
    EXPECT_TRUE(button.TextRect().contains(wrapped));
}

TEST_F(Button, RenderedInLightAndDark)
{
    FXButton normal;
    // Without a caption no letter can cover the middle pixel. The corner pixel lies outside the
    // face and shows the background around it.
    normal.SetText(QString());
    QImage image = Render(&normal);
    EXPECT_EQ(Hex(PixelAt(image, 70, 17)), Hex(0xFFFFFF));
    EXPECT_EQ(Hex(PixelAt(image, 0, 0)), Hex(0xF3F3F3));

    FXButton accent;
    accent.SetButtonKind(FXButtonKind::Accent);
    accent.SetText(QString());
    // Set after the button was built, so this also checks that a live button takes up a mode
    // change. The mode stays dark for the underline button below.
    ThemeManager()->SetDarkThemeMode(FXDarkSetting::ForceDark);
    image = Render(&accent);
    EXPECT_EQ(Hex(PixelAt(image, 70, 17)), Hex(0xFFAA32));
    EXPECT_EQ(Hex(PixelAt(image, 0, 0)), Hex(0x202020));

    // The underline detail shows an accent line under the face.
    FXButton underline;
    underline.SetDetail(FXDetailType::Underline);
    underline.SetText(QString());
    image = Render(&underline);
    // Row 33 lies near the lower edge, where the line is drawn; row 17 in the middle must keep the
    // normal fill.
    EXPECT_EQ(Hex(PixelAt(image, 70, 33)), Hex(ThemeManager()->AccentColor()));
    EXPECT_EQ(Hex(PixelAt(image, 70, 17)), Hex(underline.ButtonColors().BackGroundNone));
}

} // namespace
