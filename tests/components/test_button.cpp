// CButton: colour arithmetic, accent, states and their events, and what is
// painted for the terminal's flat keys and the presets.

#include "Grab.h"
#include "components/Tav.Visual.Button.h"

#include "platform/Registry.h"

#include <QDialog>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Checks CButton by its painted pixels, its signals and its stored colours. TerminalButton makes a
// key with flat colours and without fading, rounding or underline; painting tests put it on a
// Stage, and Shot renders that stage and cuts the button out, so pixel coordinates count from the
// button's own corner. Ink and Count find captions and glyphs by exact colour, which is why the
// font is drawn without antialiasing. Tests of keys, focus and fading show their window through
// ShowActive first, because Qt gives keyboard focus to widgets of the active window.
const QColor Lime(0, 255, 0);
const QColor Green(0, 128, 0);
const QColor Black(0, 0, 0);
const QColor White(255, 255, 255);

// Smoothed edges would mix the caption's colour with the face and escape the exact matches in Ink
// and Count. The fixed family and pixel size keep the caption's extent predictable.
QFont CrispFont(int pixels)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixels);
    font.setBold(true);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

// A key of the terminal: black face, lime caption, 3-pixel lime frame.
CButton* TerminalButton(QWidget* parent, const QString& text = "MENIU")
{
    // The parent owns the button, so tests do not delete it. At (10, 10) and 200 × 50 it fits a
    // stage of 220 × 70 with an even margin.
    auto* b = new CButton(parent);
    b->setGeometry(10, 10, 200, 50);
    b->SetText(text);
    b->SetColor(Black);
    // With an accent in use the button derives its face colours from it, which would replace the
    // ones set below.
    b->SetUseAccentColor(CAccentColor::None);
    // Keeps a preset from changing the pen, as PresetSwitchesAndApplyOnce shows.
    b->Pen()->SetGlobalPresetExcept(true);
    b->SetRoundTransparent(false);
    b->SetRoundAmount(0);
    b->UnderLine()->SetEnable(false);
    // A grab right after a state change could otherwise catch a blend of two colours.
    b->Animations()->SetFadeAnimation(false);
    // The order is enter, leave, down: at rest the face is black and the caption lime.
    b->Colors()->Set(Lime, Black, Green);
    b->TextColors()->Set(White, Lime, White);
    b->Pen()->SetColor(Lime);
    b->Pen()->SetWidth(3);
    b->setFont(CrispFont(16));
    b->SetBSegoeMetro(true);
    return b;
}

// Grabs the parent and not the button alone, so anything that shows through comes from the real
// background. The button must be a direct child of stage, or its geometry would cut out the wrong
// area.
QImage Shot(QWidget* stage, CButton* b)
{
    return GrabWidget(stage).copy(b->geometry());
}

// Focus and the application's active state need a real (offscreen) window.
bool ShowActive(QWidget* window)
{
    window->show();
    window->activateWindow();
    // False when the window does not become active in time. Callers assert it, so a key or focus
    // check does not fail for that reason instead of its own.
    return QTest::qWaitForWindowActive(window);
}

// The bounding box of the pixels of one colour.
QRect Ink(const QImage& image, QColor colour)
{
    // Starts empty, and an empty rectangle united with a pixel is just that pixel. Without a match
    // it stays empty, which callers test before using its centre.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour.rgb())
                box |= QRect(x, y, 1, 1);
    return box;
}

// Works on the RGB32 images of GrabWidget: their pixels are opaque like colour.rgb(), so the
// comparison is exact. Each match adds 1.
int Count(const QImage& image, QColor colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == colour.rgb();
    return n;
}

} // namespace

TEST(ButtonColours, Arithmetic)
{
    // One amount is added to every channel and each is clamped by itself: 250 + 15 stops at 255,
    // while 10 − 40 below stops at 0.
    EXPECT_EQ(ChangeColorLight(QColor(10, 250, 128), 15), QColor(25, 255, 143));
    EXPECT_EQ(ChangeColorLight(QColor(10, 250, 128), -40), QColor(0, 210, 88));
    // Grey is the whole-number mean of the channels: 255 ÷ 3 is 85, and 4 ÷ 3 in the next line is
    // cut to 1.
    EXPECT_EQ(GreyOf(Lime), QColor(85, 85, 85));
    EXPECT_EQ(GreyOf(QColor(1, 1, 2)), QColor(1, 1, 1));
    // The last argument is the share of the second colour out of 255, so 0 leaves the first one
    // unchanged.
    EXPECT_EQ(BlendColors(Black, Lime, 0), Black);
    EXPECT_EQ(BlendColors(Black, Lime, 250), QColor(0, 250, 0));
    EXPECT_EQ(BlendColors(Lime, Black, 100), QColor(0, 155, 0)); // 255 + (-255 × 100 ÷ 255)

    struct Case {
        const char* name;
        QColor in, out;
    };
    // All channels move by one amount that brings their average into 110 to 155. (250, 250, 190)
    // averages 230 and moves by -75; (0, 0, 90) averages 30 and moves by +80. Averages already
    // inside, the edges included, stay as they are.
    const Case adjust[] = {
        {"already within", QColor(0, 120, 215), QColor(0, 120, 215)},
        {"too dark", QColor(30, 30, 30), QColor(110, 110, 110)},
        {"too light", QColor(250, 250, 190), QColor(175, 175, 115)},
        {"lower edge", QColor(110, 110, 110), QColor(110, 110, 110)},
        {"upper edge plus one", QColor(156, 156, 156), QColor(155, 155, 155)},
        {"shift clamps a channel", QColor(0, 0, 90), QColor(80, 80, 170)},
    };
    for (const Case& c : adjust) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AdjustAccentColor(c.in), c.out);
    }
}

TEST(ButtonColours, SystemAccentFromTheRegistry)
{
    // The accent is remembered between calls, so a value left by an earlier test must be dropped
    // before the default is checked.
    RefreshSystemAccentColor();
    EXPECT_EQ(SystemAccentColor(), QColor(0, 120, 215)); // nothing stored

    Platform::Registry hive(Platform::RegistryHive::CurrentUser);
    // Red sits in the lowest byte and blue in the third, so 0xFF2040E0 is read back as (E0, 40,
    // 20).
    ASSERT_EQ(hive.createKey("Software\\Microsoft\\Windows\\DWM").writeNumber("AccentColor", 0xFF2040E0u),
        Platform::RegistryStatus::Ok);
    EXPECT_EQ(SystemAccentColor(), QColor(0, 120, 215)); // remembered for a while
    RefreshSystemAccentColor();
    EXPECT_EQ(SystemAccentColor(), QColor(0xE0, 0x40, 0x20)); // alpha byte dropped
    EXPECT_EQ(GetAccentColor(CAccentColor::Accent), QColor(0xE0, 0x40, 0x20));
    // The channels add up to 320, and 320 ÷ 3 is 106 in whole numbers, 4 short of the lower edge
    // of 110.
    EXPECT_EQ(GetAccentColor(CAccentColor::AccentAdjust), QColor(0xE0 + 4, 0x40 + 4, 0x20 + 4)); // average 106
    SetCustomAccentColor(QColor(1, 2, 3));
    EXPECT_EQ(GetAccentColor(CAccentColor::AccentCustom), QColor(1, 2, 3));
    // No accent gives an invalid colour, which cannot be mistaken for black.
    EXPECT_FALSE(GetAccentColor(CAccentColor::None).isValid());

    // A button derives its face colours from the accent.
    CButton button;
    button.SetUseAccentColor(CAccentColor::Accent);
    // The leave colour is the accent plus 15, and the others are reckoned from leave and not from
    // the accent. For red, 224 + 15 = 239; enter then stops at 255 and down is 199.
    const QColor leave = ChangeColorLight(QColor(0xE0, 0x40, 0x20), 15);
    EXPECT_EQ(button.Colors()->Leave(), leave);
    EXPECT_EQ(button.Colors()->Enter(), ChangeColorLight(leave, 40));
    EXPECT_EQ(button.Colors()->Down(), ChangeColorLight(leave, -40));
    EXPECT_EQ(button.Colors()->BLine(), ChangeColorLight(leave, -40));

    // The key goes first and the remembered value after it; in the other order a read in between
    // could remember the stored accent again.
    hive.deleteKey("Software\\Microsoft\\Windows\\DWM");
    RefreshSystemAccentColor();
}

TEST(ButtonColours, AssigningAGroupCopiesItsMembers)
{
    CButtonColors from(Lime, Black, Green, White);
    CButtonColors to(White, White, White, White);
    to.Assign(&from);
    EXPECT_EQ(to.Enter(), Lime);
    EXPECT_EQ(to.Leave(), Black);
    EXPECT_EQ(to.Down(), Green);
    EXPECT_EQ(to.BLine(), White);
    // Groups of another kind copy what both have.
    CButtonGradientSet gradient;
    gradient.Assign(&from);
    EXPECT_EQ(gradient.Enter(), Lime);
    // Taking over colours must not switch the gradient on.
    EXPECT_FALSE(gradient.Enabled());
}

// Disabling greys the face and the caption of the current state but leaves the frame lime. Black
// and white are their own greys, so the resting key shows the change in its caption, (85, 85, 85),
// and the hovered one in its face.
TEST(CButton, TerminalKeyPaintsItsStates)
{
    struct Case {
        const char* name;
        CButtonState state;
        bool enabled;
        QColor face;
        QColor caption;
        QColor frame;
    };
    const QColor grey85(85, 85, 85);
    const Case cases[] = {
        {"leave", mbsLeave, true, Black, Lime, Lime},
        {"enter", mbsEnter, true, Lime, White, Lime},
        {"down", mbsDown, true, Green, White, Lime},
        {"disabled: grey face and caption", mbsLeave, false, Black, grey85, Lime},
        {"disabled under the mouse", mbsEnter, false, GreyOf(Lime), GreyOf(White), Lime},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage stage({220, 70});
        CButton* b = TerminalButton(&stage);
        // Set by hand, so no mouse is needed. Disabling comes afterwards and must keep the state,
        // or the hovered case would show the resting face.
        b->SetState(c.state);
        b->setEnabled(c.enabled);
        const QImage shot = Shot(&stage, b);
        const int w = shot.width(), h = shot.height();

        // Exactly three pixels of frame on every side.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(QColor(shot.pixel(i, h / 2)), c.frame) << "left " << i;
            EXPECT_EQ(QColor(shot.pixel(w - 1 - i, h / 2)), c.frame) << "right " << i;
            EXPECT_EQ(QColor(shot.pixel(w / 2, i)), c.frame) << "top " << i;
            EXPECT_EQ(QColor(shot.pixel(w / 2, h - 1 - i)), c.frame) << "bottom " << i;
            // Walks the diagonal from the top left, where a rounded corner would leave other
            // colours.
            EXPECT_EQ(QColor(shot.pixel(i, i)), c.frame) << "corner " << i;
        }
        // Column 3 is the first one inside the frame. Together with the loop above this proves
        // that the frame is neither thinner nor thicker than three pixels.
        EXPECT_EQ(QColor(shot.pixel(3, h / 2)), c.face);
        EXPECT_EQ(QColor(shot.pixel(w - 4, 3)), c.face);
        EXPECT_EQ(QColor(shot.pixel(3, h - 4)), c.face);

        // The caption, centred, in its colour (and nothing else drawn in it).
        const QRect caption = Ink(shot.copy(3, 3, w - 6, h - 6), c.caption).translated(3, 3);
        ASSERT_FALSE(caption.isEmpty());
        // Letters do not fill their text box evenly, so the centre of the ink may be a few pixels
        // off the centre of the button.
        EXPECT_NEAR(caption.center().x(), w / 2, 3);
        EXPECT_NEAR(caption.center().y(), h / 2, 4);
        // Two stray pixels could span the same box, so a fair amount of ink is asked for as well.
        EXPECT_GT(Count(shot, c.caption), 60);
    }
}

TEST(CButton, LeftJustifiedCaptionStartsAfterTheWallSpacing)
{
    Stage stage({220, 70});
    CButton* b = TerminalButton(&stage, "IESIRE");
    b->SetAllignment(Qt::AlignLeft);
    // The frame has the caption's colour, so the search leaves out its 3 pixels on each side: 200
    // − 6 by 50 − 6. The translation turns the result back into button coordinates.
    const QRect caption = Ink(Shot(&stage, b).copy(3, 3, 194, 44), Lime).translated(3, 3);
    // L = 1 + TextWallSpacing; without an icon the gap is 0.
    EXPECT_GE(caption.left(), 11);
    // A letter's ink can begin a little to the right of where the text starts, hence the room up
    // to 14.
    EXPECT_LE(caption.left(), 14);
}

TEST(CButton, GlyphWithoutCaptionIsCentred)
{
    struct Case {
        const char* name;
        CButtonIcon icon;
        QSize size;
    };
    const Case cases[] = {
        {"check mark", cicYes, {110, 40}},
        {"check mark in a wide button", cicYes, {240, 40}},
        {"arrow in a tall button", cicUp, {60, 90}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Adds 10 pixels on each side to match the fixed position that TerminalButton uses.
        Stage stage(c.size + QSize(20, 20));
        CButton* b = TerminalButton(&stage);
        b->resize(c.size);
        // The key still has its default text, so a caption drawn in spite of this would widen the
        // ink and spoil the checks below.
        b->SetShowCaption(false);
        b->SetButtonIcon(c.icon);
        const QImage shot = Shot(&stage, b);
        const QRect glyph = Ink(shot.copy(3, 3, c.size.width() - 6, c.size.height() - 6), Lime).translated(3, 3);
        ASSERT_FALSE(glyph.isEmpty());
        EXPECT_NEAR(glyph.center().x(), c.size.width() / 2, 3);
        // The vertical tolerance grows with the button: 6 pixels at a height of 40 and 15 at 90.
        EXPECT_NEAR(glyph.center().y(), c.size.height() / 2, c.size.height() / 6);
        // The glyph is sized to the box: round(height ÷ 1.2) high at most.
        EXPECT_LE(glyph.height(), qRound(c.size.height() / 1.2));
        // Rules out a glyph shrunk to a speck. At a height of 40 it must be from 11 to 33 rows
        // high.
        EXPECT_GT(glyph.height(), c.size.height() / 4);
    }
}

TEST(CButton, IconBeforeTheCaption)
{
    Stage stage({220, 70});
    CButton* b = TerminalButton(&stage, "DA");
    b->SetButtonIcon(cicYes);
    const QImage shot = Shot(&stage, b);
    const QImage inner = shot.copy(3, 3, 194, 44);
    // Both are drawn in the caption colour: two separate clusters of ink,
    // the glyph on the left, the whole group centred.
    const QRect all = Ink(inner, Lime);
    // inner begins 3 pixels into the button, so adding 3 gives the button's own column, whose
    // middle is 100.
    EXPECT_NEAR(all.center().x() + 3, 100, 6);
    // Counts the columns without ink between the first and the last inked one. A column counts as
    // empty only after its whole height has been looked at.
    int gapColumns = 0;
    for (int x = all.left(); x <= all.right(); ++x) {
        bool any = false;
        for (int y = 0; y < inner.height(); ++y)
            any |= inner.pixel(x, y) == Lime.rgb();
        gapColumns += !any;
    }
    EXPECT_GE(gapColumns, 3);
}

// A key reports state 2 and the click, and returns to mbsEnter without a further event. The mouse
// also reports state 1 and the release. Letting go at x = 500, beyond the 200-pixel button, gives
// the same events without the click.
TEST(CButton, KeyboardAndMouseEvents)
{
    struct Case {
        const char* name;
        std::function<void(CButton*)> act;
        QStringList events;
        CButtonState endState;
    };
    const Case cases[] = {
        {"Space", [](CButton* b) { QTest::keyClick(b, Qt::Key_Space); }, {"state 2", "click"}, mbsEnter},
        {"Enter", [](CButton* b) { QTest::keyClick(b, Qt::Key_Return); }, {"state 2", "click"}, mbsEnter},
        {"another key", [](CButton* b) { QTest::keyClick(b, Qt::Key_A); }, {}, mbsEnter},
        {"mouse click", [](CButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, {20, 20}); },
            {"state 2", "click", "state 1", "mouse up"}, mbsEnter},
        {"release outside", [](CButton* b) {
             QTest::mousePress(b, Qt::LeftButton, {}, {20, 20});
             QTest::mouseRelease(b, Qt::LeftButton, {}, {500, 20});
         },
            {"state 2", "state 1", "mouse up"}, mbsEnter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage stage({220, 70});
        CButton* b = TerminalButton(&stage);
        ASSERT_TRUE(ShowActive(&stage));
        // Focus is given before the listeners are connected, so the log holds what the action
        // causes and nothing from this step.
        b->setFocus();
        EXPECT_EQ(b->State(), mbsEnter); // focus shows as hover, without an event
        QStringList events;
        QObject::connect(b, &CButton::OnStateChange, [&](CButton* sender, CButtonState state) {
            EXPECT_EQ(sender, b);
            events << QString("state %1").arg(int(state));
        });
        QObject::connect(b, &CButton::OnClick, [&] { events << "click"; });
        QObject::connect(b, &CButton::OnMouseUp, [&](Qt::MouseButton, Qt::KeyboardModifiers, QPoint) {
            events << "mouse up";
        });
        c.act(b);
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(b->State(), c.endState);
        // The button kept its hover look because of the focus, so losing the focus must bring it
        // back to rest.
        b->clearFocus();
        EXPECT_EQ(b->State(), mbsLeave);
    }
}

TEST(CButton, DialogKeysAndModalResult)
{
    QDialog dialog;
    dialog.resize(300, 100);
    auto* yes = new CButton(&dialog);
    auto* no = new CButton(&dialog);
    // Holds the focus in both halves, so the keys reach yes and no through the dialog and not
    // directly.
    auto* other = new CButton(&dialog);
    no->move(120, 0);
    other->move(0, 50);
    yes->SetDefault(true);
    yes->SetModalResult(QDialog::Accepted);
    no->SetCancel(true);
    no->SetModalResult(7);
    QSignalSpy yesClicks(yes, &CButton::OnClick);
    QSignalSpy noClicks(no, &CButton::OnClick);
    QSignalSpy otherClicks(other, &CButton::OnClick);

    ASSERT_TRUE(ShowActive(&dialog));
    other->setFocus();
    QTest::keyClick(other, Qt::Key_Return); // the default button takes Enter
    EXPECT_EQ(yesClicks.count(), 1);
    EXPECT_EQ(otherClicks.count(), 0);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    // Shown and activated afresh, because a dialog that has been given a result may have closed.
    ASSERT_TRUE(ShowActive(&dialog));
    other->setFocus();
    yes->setEnabled(false);
    QTest::keyClick(other, Qt::Key_Return, Qt::ShiftModifier); // shifted: not a dialog key
    EXPECT_EQ(yesClicks.count(), 1);
    QTest::keyClick(other, Qt::Key_Escape);
    EXPECT_EQ(noClicks.count(), 1);
    EXPECT_EQ(dialog.result(), 7);
}

TEST(CButton, FontAutoSizeRespectsItsBounds)
{
    // The caption's ink height tells the font size apart.
    auto inkHeight = [](int width, bool autoSize, int max, int pointSize) {
        // The stage leaves 10 pixels around the button, which is resized to 100 high below.
        Stage stage({width + 20, 120});
        CButton* b = TerminalButton(&stage, "Hx");
        b->resize(width, 100);
        QFont font = CrispFont(16);
        // A QFont holds either a pixel or a point size, so this replaces the 16 pixels chosen by
        // CrispFont.
        font.setPointSize(pointSize);
        b->setFont(font);
        b->FontAutoSize()->SetEnabled(autoSize);
        b->FontAutoSize()->SetMax(max);
        return Ink(Shot(&stage, b).copy(3, 3, width - 6, 94), Lime).height();
    };
    // The reference is drawn at 20 points with automatic sizing off. Growing from 12 points with a
    // maximum of 20 must give the same height, however wide the button is.
    const int at20 = inkHeight(1500, false, -1, 20);
    EXPECT_EQ(inkHeight(1500, true, 20, 12), at20);
    EXPECT_EQ(inkHeight(3000, true, 20, 12), at20);
    EXPECT_GT(inkHeight(400, true, -1, 12), at20); // unbounded: (399 ÷ width of "Hx") × 7 points
}

TEST(CButton, FlatGradientAndPressPaints)
{
    struct Case {
        const char* name;
        std::function<void(CButton*)> setup;
        QPoint at;
        QColor colour;
    };
    // A flat face derives from the lime frame: 255 − 3 = 252 at rest and 255 − 5 = 250 under the
    // mouse. The gradient runs over the 194 columns inside the frame, so 97 columns in it is
    // halfway from 0 to 194, which is 97.
    const Case cases[] = {
        {"flat face: frame brightened by -3", [](CButton* b) { b->SetFlatButton(true); }, {5, 5},
            QColor(0, 252, 0)},
        {"flat face under the mouse: -5",
            [](CButton* b) {
                b->SetFlatButton(true);
                b->SetState(mbsEnter);
            },
            {5, 5}, QColor(0, 250, 0)},
        {"flat complete: the frame colour",
            [](CButton* b) {
                b->SetFlatButton(true);
                b->SetFlatComplete(true);
                b->SetState(mbsDown);
            },
            {5, 5}, Lime},
        {"gradient: first column",
            [](CButton* b) {
                b->GradientOptions()->SetEnabled(true);
                b->GradientOptions()->SetLeave(QColor(0, 0, 0));
                b->GradientOptions()->SetEnter(QColor(200, 0, 0));
                b->SetState(mbsEnter);
            },
            {3, 20}, QColor(0, 0, 0)},
        {"gradient: middle column",
            [](CButton* b) {
                b->GradientOptions()->SetEnabled(true);
                b->GradientOptions()->SetLeave(QColor(0, 0, 0));
                b->GradientOptions()->SetEnter(QColor(194, 0, 0));
                b->SetState(mbsEnter);
            },
            {3 + 97, 20}, QColor(97, 0, 0)},
        {"square underline",
            [](CButton* b) {
                b->UnderLine()->SetEnable(true);
                b->UnderLine()->SetUnderLineRound(false);
                // Six rows directly above the frame are rows 41 to 46, so the probed row 44 lies
                // well inside the line.
                b->UnderLine()->SetUnderLineThicknes(6);
                b->Colors()->SetBLine(QColor(255, 0, 255));
            },
            {100, 50 - 3 - 3}, QColor(255, 0, 255)}, // trunc(50 ÷ 50 × 6) = 6 rows above the frame
        {"round corners take the frame colour",
            [](CButton* b) {
                b->SetRoundTransparent(true);
                b->SetRoundAmount(20);
                // Without a frame, lime at (1, 1) can come only from the area outside the rounded
                // corner, as the resting face is black.
                b->Pen()->SetWidth(0);
            },
            {1, 1}, Lime},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage stage({220, 70});
        // The empty caption keeps letters away from the probed pixels.
        CButton* b = TerminalButton(&stage, "");
        c.setup(b);
        EXPECT_EQ(QColor(Shot(&stage, b).pixel(c.at)), c.colour);
    }
}

TEST(CButton, PressAnimationShrinksThePicture)
{
    Stage stage({220, 70});
    CButton* b = TerminalButton(&stage, "");
    // Used nowhere else in this key, so finding it shows the margin that the shrinking uncovers.
    b->SetColor(QColor(255, 0, 255));
    b->Animations()->SetPressAnimation(true);
    // Shows the stage once, so that the press goes to a visible button.
    GrabWidget(&stage);
    QTest::mousePress(b, Qt::LeftButton, {}, {20, 20});
    QImage shot = Shot(&stage, b);
    // 6 steps of round(200 ÷ 50) = 4: ShX 24, so 12 columns of the button's colour.
    EXPECT_EQ(QColor(shot.pixel(11, 25)), QColor(255, 0, 255));
    // The 12 margin columns are 0 to 11, so column 12 is the first of the shrunken picture and
    // shows its frame.
    EXPECT_EQ(QColor(shot.pixel(12, 25)), Lime);
    QTest::mouseRelease(b, Qt::LeftButton, {}, {20, 20});
    shot = Shot(&stage, b);
    // After the release the picture fills the button again and the frame is back at column 0.
    EXPECT_EQ(QColor(shot.pixel(0, 25)), Lime);
}

TEST(CButton, Presets)
{
    struct Case {
        const char* name;
        CButtonPreset kind;
        CButtonState state;
        QColor frame;
        QColor face;
    };
    const Case cases[] = {
        {"Win32", cbprWin32, mbsLeave, QColor(173, 173, 173), QColor(225, 225, 225)},
        {"Win32 hovered", cbprWin32, mbsEnter, QColor(0, 120, 215), QColor(229, 241, 251)},
        {"Win32 pressed", cbprWin32, mbsDown, QColor(0, 84, 153), QColor(204, 228, 247)},
        {"FluentGray pressed", cbprFluentGray, mbsDown, QColor(135, 135, 135), QColor(135, 135, 135)},
        {"Metro: white frame and preset faces", cbprMetro, mbsLeave, White, QColor(Qt::blue)},
        {"Metro pressed with a white frame: reversed", cbprMetro, mbsDown, White, White},
        {"MetroSimple pressed: no frame", cbprMetroSimple, mbsDown, Black, Black},
        {"Link hovered", cbprLink, mbsEnter, QColor(180, 210, 234), QColor(229, 241, 251)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage stage({220, 70});
        // Not a terminal key, because that one exempts its pen from presets.
        auto* b = new CButton(&stage);
        b->setGeometry(10, 10, 200, 50);
        b->SetText("");
        b->SetUseAccentColor(CAccentColor::None);
        b->Animations()->SetFadeAnimation(false);
        b->Preset()->SetKind(c.kind);
        b->SetState(c.state);
        // This picture is thrown away. It gives the preset a chance to apply itself, after which
        // fading must be off again before the picture that is checked.
        QImage shot = Shot(&stage, b);
        b->Animations()->SetFadeAnimation(false); // the preset may have turned it on
        shot = Shot(&stage, b);
        // Column 0 lies in the frame, while (100, 10) is well inside the face and free of text.
        EXPECT_EQ(QColor(shot.pixel(0, 25)), c.frame);
        EXPECT_EQ(QColor(shot.pixel(100, 10)), c.face);
    }
}

TEST(CButton, PresetSwitchesAndApplyOnce)
{
    Stage stage({220, 70});
    auto* b = new CButton(&stage);
    b->setGeometry(10, 10, 200, 50);
    b->SetUseAccentColor(CAccentColor::None);
    b->Pen()->SetGlobalPresetExcept(true);
    b->Preset()->SetKind(cbprWin32);
    GrabWidget(&stage);
    EXPECT_EQ(b->Pen()->Width(), 0); // excepted: not applied

    // The same preset is still chosen, so with the exception lifted the next paint must reach the
    // pen.
    b->Pen()->SetGlobalPresetExcept(false);
    b->Preset()->SetApplyOnce(true);
    GrabWidget(&stage);
    EXPECT_EQ(b->Pen()->Width(), 1);
    // Having been applied once, the preset gives way to the custom kind, and later paints have
    // nothing left to apply.
    EXPECT_EQ(b->Preset()->Kind(), cbprCustom);
    b->Pen()->SetWidth(5); // stays: the preset is no longer applied
    GrabWidget(&stage);
    EXPECT_EQ(b->Pen()->Width(), 5);

    SetGlobalPresetColor(QColor(200, 0, 0));
    b->Preset()->SetKind(cbprGlobalApplyColor);
    // Otherwise this kind too would turn into the custom one after its first paint.
    b->Preset()->SetApplyOnce(false);
    GrabWidget(&stage);
    EXPECT_EQ(b->Colors()->Leave(), QColor(200, 0, 0));
    // The leave colour plus 40 in every channel: 200 becomes 240 and each 0 becomes 40.
    EXPECT_EQ(b->Colors()->Enter(), QColor(240, 40, 40));
    EXPECT_EQ(b->Pen()->Color(), White);

    b->Preset()->SetKind(cbprFluentFlat);
    GrabWidget(&stage);
    // This preset reaches beyond colours: it also changes the face style, the use of the parent's
    // colour and the rounding.
    EXPECT_TRUE(b->FlatButton());
    EXPECT_TRUE(b->ParentColor());
    EXPECT_EQ(b->RoundAmount(), 10);
}

TEST(CButton, FadeBlendsTowardsTheNewState)
{
    Stage stage({220, 70});
    CButton* b = TerminalButton(&stage, "");
    b->Animations()->SetFadeAnimation(true);
    b->Animations()->SetFASpeed(10);
    ASSERT_TRUE(ShowActive(&stage));
    // Stops here when the application is not active, so that a missing fade is not blamed on the
    // button.
    ASSERT_EQ(QGuiApplication::applicationState(), Qt::ApplicationActive);
    QList<int> greens;
    b->SetState(mbsEnter);
    // Each poll samples (110, 35) on the stage, which is (100, 25) in the button, the middle of
    // its face. From black to lime just the green channel changes, from 0 to 255, so it measures
    // how far the fade has come.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        greens << qGreen(stage.grab().toImage().pixel(110, 35));
        return greens.last() == 255;
    }, 3000));
    EXPECT_TRUE(std::is_sorted(greens.begin(), greens.end()));
    // A first sample below 255 shows that the colour did not jump straight to its end; the sorted
    // list shows that it never stepped back.
    EXPECT_LT(greens.first(), 255);
}
