// FXLayout docking and colours, FXTextBox automatic size with anchors.

#include "FluentTestSupport.h"

#include "fluent_kit/QFX.Layouts.h"
#include "fluent_kit/QFX.TextBox.h"

#include <QCoreApplication>
#include <QFontMetrics>

using namespace FluentTest;

namespace {

// Checks how FXLayout shares its content rectangle among docked children and how FXTextBox sizes
// itself to its text without moving the anchored edge. Each test builds its widgets, changes
// alignment, text or theme, then reads geometry, colours or rendered pixels. Where docking decides
// the geometry, Render or processEvents runs before it is read. Colours are written with blue in
// the high byte and red in the low one.
class LayoutTextBox : public KitTest {};

TEST_F(LayoutTextBox, DockedChildrenFillTheContentRectangle)
{
    FXLayout layout;
    layout.resize(300, 200);
    FXSideValues padding;
    // Around and Left add up, so the content rectangle starts at x 10, y 5 and measures 300 - 10 -
    // 5 = 285 by 200 - 5 - 5 = 190.
    padding.Around = 5;
    padding.Left = 5; // left side 10 in all
    layout.SetPaddingFill(padding);

    // Docking keeps one dimension of the given size at an edge and replaces the other: the top
    // child stays 30 high but goes from 10 to 285 wide. A Client child keeps neither. The layout
    // is the Qt parent and deletes the children.
    auto dock = [&layout](FXAlign align, QSize size, int margin = 0) {
        auto* c = new FXLayout(&layout);
        c->resize(size);
        FXSideValues m;
        m.Around = margin;
        c->SetMarginsFill(m);
        c->SetAlign(align);
        return c;
    };
    FXLayout* top = dock(FXAlign::Top, {10, 30});
    FXLayout* bottom = dock(FXAlign::Bottom, {10, 20}, 2);
    FXLayout* left = dock(FXAlign::Left, {40, 10});
    FXLayout* right = dock(FXAlign::Right, {50, 10});
    FXLayout* client = dock(FXAlign::Client, {1, 1});
    // Without a SetAlign call this child keeps its own geometry and takes no room from the docked
    // ones.
    FXLayout* free = new FXLayout(&layout);
    free->setGeometry(7, 7, 3, 3);
    Render(&layout);

    EXPECT_EQ(top->geometry(), QRect(10, 5, 285, 30));
    // The margin lies outside the child: its top is 195 - 2 - 20 = 173 and its width 285 - 4 =
    // 281. With margins it uses 24 pixels, which leaves 190 - 30 - 24 = 136 for the middle.
    EXPECT_EQ(bottom->geometry(), QRect(12, 173, 281, 20));
    EXPECT_EQ(left->geometry(), QRect(10, 35, 40, 136));
    EXPECT_EQ(right->geometry(), QRect(245, 35, 50, 136));
    EXPECT_EQ(client->geometry(), QRect(50, 35, 195, 136));
    EXPECT_EQ(free->geometry(), QRect(7, 7, 3, 3));

    // Hiding a docked control gives its room to the others.
    top->hide();
    QCoreApplication::processEvents();
    EXPECT_EQ(left->geometry(), QRect(10, 5, 40, 166));
}

TEST_F(LayoutTextBox, ContentLayoutAndTextInBothThemes)
{
    FXLayout group;
    group.resize(200, 60);
    group.SetBackgroundColor(FXBackgroundColor::Content);
    auto* text = new FXTextBox(&group);
    text->setFont(FXThemeManager::Font(QStringLiteral("Segoe UI Bold"), 20));
    text->SetText(QStringLiteral("MMM"));
    text->move(10, 10);

    QImage image = Render(&group);
    // This point is near the lower right corner, away from the text, so it shows the bare
    // background.
    EXPECT_EQ(Hex(PixelAt(image, 195, 55)), Hex(0xFBFBFB));
    EXPECT_TRUE(HasColor(image, text->geometry(), 0x1B1B1A));

    ThemeManager()->Source()->SetDark(true);
    ASSERT_TRUE(ThemeManager()->DarkTheme());
    image = Render(&group);
    EXPECT_EQ(Hex(PixelAt(image, 195, 55)), Hex(0x2B2B2B));
    EXPECT_TRUE(HasColor(image, text->geometry(), 0xFFFFFF));

    group.setEnabled(false);
    EXPECT_EQ(Hex(group.DrawColors().ForeGround), Hex(0x808080));
}

TEST_F(LayoutTextBox, AccentTextFollowsTheSystemAccent)
{
    FXTextBox text;
    text.setFont(FXThemeManager::Font(QStringLiteral("Segoe UI Bold"), 20));
    text.SetText(QStringLiteral("MMM"));
    text.SetUseAccentAsForeground(true);
    // Each channel gains 50 on the way to the text colour: red 0xC0 becomes 0xF2, and the two zero
    // channels become 0x32.
    ThemeManager()->Source()->SetAccent(0x0000C0);
    EXPECT_EQ(Hex(text.TextColor()), Hex(0x3232F2));
    EXPECT_TRUE(HasColor(Render(&text), text.rect(), 0x3232F2));
}

TEST_F(LayoutTextBox, AutoSizeKeepsTheAnchoredEdge)
{
    struct Row {
        const char* name;
        TLayout horizontal;
        int fixedX; // 0 left edge, 1 centre, 2 right edge
    };
    const Row rows[] = {
        {"beginning keeps the left edge", TLayout::Beginning, 0},
        {"center keeps the centre", TLayout::Center, 1},
        {"ending grows to the left", TLayout::Ending, 2},
    };
    for (const Row& r : rows) {
        QWidget parent;
        auto* text = new FXTextBox(&parent);
        text->SetLayoutHorizontal(r.horizontal);
        text->SetText(QStringLiteral("Short"));
        // The box is placed after it has its short text, so the second SetText is the only resize
        // between the two rectangles.
        text->move(300, 40);
        const QRect before = text->geometry();
        text->SetText(QStringLiteral("A good deal longer than before"));
        const QRect after = text->geometry();
        const int wider = QFontMetrics(text->font()).horizontalAdvance(QStringLiteral("A good deal longer than before"));
        EXPECT_NEAR(after.width(), wider, 1) << r.name;
        EXPECT_GT(after.width(), before.width()) << r.name;
        if (r.fixedX == 0)
            EXPECT_EQ(after.left(), before.left()) << r.name;
        else if (r.fixedX == 1)
            EXPECT_NEAR(after.center().x(), before.center().x(), 1) << r.name;
        else
            EXPECT_EQ(after.right(), before.right()) << r.name;
        EXPECT_EQ(after.top(), before.top()) << r.name;
    }
}

TEST_F(LayoutTextBox, TopDockedWrappedTextKeepsWidthAndFitsHeight)
{
    FXLayout page;
    page.resize(240, 300);
    auto* text = new FXTextBox(&page);
    text->SetAlign(FXAlign::Top);
    text->SetWordWrap(true);
    text->SetText(QStringLiteral("one"));
    Render(&page);
    // One line's height is the unit for both checks: about one line for the short text, at least
    // three for the long one, at an unchanged width of 240.
    const int line = QFontMetrics(text->font()).lineSpacing();
    EXPECT_EQ(text->width(), 240);
    EXPECT_NEAR(text->height(), line, 1);

    text->SetText(QStringLiteral("A sentence long enough to need several lines at this width, "
                                 "and then some more words to be sure of it."));
    QCoreApplication::processEvents();
    EXPECT_EQ(text->width(), 240);
    EXPECT_GE(text->height(), 3 * line);

    // Filling its container, a text box never sizes itself.
    text->SetAlign(FXAlign::Client);
    QCoreApplication::processEvents();
    text->SetText(QStringLiteral("x"));
    EXPECT_EQ(text->size(), QSize(240, 300));
}

} // namespace
