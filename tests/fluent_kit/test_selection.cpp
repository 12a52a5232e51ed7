// FXCheckBox and FXRadioButton: state cycles, the check-mark animation,
// sibling exclusion, read-only boxes and the drawn glyphs.

#include "FluentTestSupport.h"

#include "fluent_kit/QFX.Checkbox.h"
#include "fluent_kit/QFX.RadioButton.h"

#include <QSignalSpy>
#include <QTest>

using namespace FluentTest;

namespace {

// Drives check boxes and radio buttons through setters, mouse clicks and keys, and compares their
// state, signals, geometry and drawn pixels. Signal spies are created just before the actions they
// count, so earlier set-up does not add to them. Tests that need the finished check mark wait for
// its animation to stop before they read its status or render it.
class Selection : public KitTest {};

void click(QWidget* w)
{
    // The point is near the left edge at half height, over the icon in the default layout.
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(10, w->height() / 2));
}

TEST_F(Selection, CheckBoxCycles)
{
    using S = FXCheckBoxState;
    struct Row {
        bool allowGrayed;
        S after[3];
    };
    // With grayed allowed the cycle has three states and ends where it began. Without it the cycle
    // has two, so the third click gives Checked again.
    const Row rows[] = {
        {true, {S::Checked, S::Grayed, S::Unchecked}},
        {false, {S::Checked, S::Unchecked, S::Checked}},
    };
    for (const Row& r : rows) {
        FXCheckBox box;
        box.SetAllowGrayed(r.allowGrayed);
        Render(&box);
        QSignalSpy changes(&box, &FXCheckBox::OnChange);
        for (S expected : r.after) {
            click(&box);
            EXPECT_EQ(box.State(), expected) << r.allowGrayed;
        }
        EXPECT_EQ(changes.size(), 3);
    }
}

TEST_F(Selection, CheckedPropertyAndGrayedSwitch)
{
    FXCheckBox box;
    box.SetAllowGrayed(true);
    box.SetState(FXCheckBoxState::Grayed);
    // Grayed counts as checked for the two-valued property.
    EXPECT_TRUE(box.Checked());
    // A box that is grayed when the third state is taken away falls back to Unchecked, not to
    // Checked.
    box.SetAllowGrayed(false);
    EXPECT_EQ(box.State(), FXCheckBoxState::Unchecked);
    box.SetChecked(true);
    EXPECT_EQ(box.State(), FXCheckBoxState::Checked);
}

TEST_F(Selection, ReadOnlyBoxClicksButKeepsItsState)
{
    FXCheckBox box;
    box.SetReadOnly(true);
    Render(&box);
    QSignalSpy clicks(&box, &FXSelectControl::OnClick);
    click(&box);
    QTest::keyClick(&box, Qt::Key_Space);
    // The mouse click and the Space key each report a click, even though neither changes the
    // state.
    EXPECT_EQ(clicks.size(), 2);
    EXPECT_EQ(box.State(), FXCheckBoxState::Unchecked);
}

TEST_F(Selection, CheckMarkAnimatesOnlyForwards)
{
    FXCheckBox box;
    box.SetAllowGrayed(true);
    QSignalSpy values(&box, &FXCheckBox::OnChangeValue);
    box.SetState(FXCheckBoxState::Checked);
    EXPECT_EQ(values.size(), 1);
    EXPECT_TRUE(box.AnimationRunning());
    // No animation step has run yet, so the status is still at its start; it ends at 100.
    EXPECT_EQ(box.AnimationStatus(), 0);
    ASSERT_TRUE(WaitFor([&] { return !box.AnimationRunning(); }));
    EXPECT_EQ(box.AnimationStatus(), 100);

    box.SetState(FXCheckBoxState::Grayed);
    EXPECT_TRUE(box.AnimationRunning());
    ASSERT_TRUE(WaitFor([&] { return !box.AnimationRunning(); }));

    // Grayed back to checked is shown at once.
    box.SetState(FXCheckBoxState::Checked);
    EXPECT_FALSE(box.AnimationRunning());
    EXPECT_EQ(box.AnimationStatus(), 100);

    box.SetState(FXCheckBoxState::Checked);
    // The three real changes were Checked, Grayed and Checked. Setting Checked once more is not a
    // change and emits nothing.
    EXPECT_EQ(values.size(), 3);
}

TEST_F(Selection, RadioButtonsExcludeTheirSiblings)
{
    QWidget page;
    QWidget other;
    auto* agree = new FXRadioButton(&page);
    auto* disagree = new FXRadioButton(&page);
    auto* third = new FXRadioButton(&page);
    // Exclusion works among buttons with the same parent, so this one stays checked whatever
    // happens on the first page.
    auto* elsewhere = new FXRadioButton(&other);
    agree->SetTag(1);
    disagree->SetTag(2);
    third->SetTag(3);
    elsewhere->SetChecked(true);

    agree->SetChecked(true);
    disagree->SetChecked(true);
    EXPECT_FALSE(agree->Checked());
    EXPECT_TRUE(disagree->Checked());
    EXPECT_FALSE(third->Checked());
    EXPECT_TRUE(elsewhere->Checked());
    // Any button of the group can be asked: agree is unchecked itself and returns the tag of its
    // checked sibling.
    EXPECT_EQ(agree->GetCheckedTag(), 2);

    Render(&page);
    QSignalSpy checks(disagree, &FXRadioButton::OnCheck);
    click(disagree);
    EXPECT_TRUE(disagree->Checked());
    // Clicking the checked button neither unchecks it nor reports a new check.
    EXPECT_EQ(checks.size(), 0);

    QTest::keyClick(agree, Qt::Key_Return);
    EXPECT_TRUE(agree->Checked());
    EXPECT_FALSE(disagree->Checked());
}

TEST_F(Selection, DrawnGlyphsInLightAndDark)
{
    for (bool dark : {false, true}) {
        ThemeManager()->SetDarkThemeMode(dark ? FXDarkSetting::ForceDark : FXDarkSetting::ForceLight);
        const FXColor accent = ThemeManager()->AccentColor();
        const FXColor back = dark ? 0x202020 : 0xF3F3F3;

        FXCheckBox box;
        // An empty caption leaves only the glyph and the background to be drawn.
        box.SetText(QString());
        QImage image = Render(&box);
        EXPECT_FALSE(HasColor(image, box.IconRect(), accent)) << dark;
        EXPECT_EQ(Hex(PixelAt(image, 170, 2)), Hex(back));

        box.SetState(FXCheckBoxState::Checked);
        ASSERT_TRUE(WaitFor([&] { return !box.AnimationRunning(); }));
        image = Render(&box);
        EXPECT_TRUE(HasColor(image, box.IconRect(), accent)) << dark;
        // The mark is cut in the background colour through the filled box.
        const QRect icon = box.IconRect();
        // The last argument allows a colour difference, since the thin mark blends with the accent
        // around it at its edges.
        EXPECT_TRUE(HasColor(image, QRect(icon.center().x() - 3, icon.center().y() - 3, 7, 7), back, 40)) << dark;

        FXRadioButton radio;
        radio.SetText(QString());
        radio.SetChecked(true);
        image = Render(&radio);
        const QPoint centre = radio.IconRect().center();
        EXPECT_TRUE(HasColor(image, radio.IconRect(), accent)) << dark;
        // The middle of a checked radio button has the background colour, with the accent around
        // it.
        EXPECT_EQ(Hex(PixelAt(image, centre.x(), centre.y())), Hex(back)) << dark;
    }
}

TEST_F(Selection, DisabledControlsAreGrey)
{
    FXCheckBox box;
    box.setEnabled(false);
    EXPECT_EQ(Hex(box.IconColor()), Hex(0x808080));
    EXPECT_EQ(Hex(box.TextColor()), Hex(0x808080));
    // The hover shade is 25 lighter per channel, as 0x80 + 0x19 = 0x99.
    EXPECT_EQ(Hex(box.IconColors().Hover), Hex(0x999999));
}

TEST_F(Selection, LayoutOfIconAndText)
{
    FXCheckBox box;
    box.resize(180, 30);
    // The icon's side is half the font height, so the expected rectangles follow the font in use.
    // With a height of 16, e is 8: the icon area is 20 wide and the text starts at 26 with a width
    // of 154.
    const int e = FXNearest(QFontMetrics(box.font()).height() * 0.5);
    EXPECT_EQ(box.IconRect(), QRect(0, 0, e + 12, 30));
    EXPECT_EQ(box.TextRect(), QRect(e + 18, 0, 180 - (e + 18), 30));
    box.SetLayout(FXDrawLayout::Right);
    EXPECT_EQ(box.IconRect(), QRect(180 - (e + 6), 0, e + 6, 30));
    // QRect::right is the last pixel inside, so 13 here means a gap of 12 pixels. With e at 8 the
    // icon starts at 166 and the text ends at 153.
    EXPECT_EQ(box.TextRect().right(), box.IconRect().left() - 13);
    box.resize(180, 80);
    box.SetLayout(FXDrawLayout::Top);
    EXPECT_EQ(box.IconRect(), QRect((180 - e) / 2, 6, e, e));
    EXPECT_EQ(box.TextRect().top(), e + 12 + 6);
}

} // namespace
