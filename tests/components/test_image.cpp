// CImage: placement rectangles, pixels drawn in each mode, GIF playback.

#include "GifWriter.h"
#include "Grab.h"
#include "components/Tav.Visual.Image.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Flattens the rectangles into one string, so a failed comparison prints every edge at once. The
// order of the list counts too, which pins down the order in which tiles are laid.
QString Describe(const QList<TDrawRect>& rects)
{
    QStringList parts;
    for (const TDrawRect& r : rects)
        parts << QString("%1,%2,%3,%4").arg(r.Left).arg(r.Top).arg(r.Right).arg(r.Bottom);
    return parts.join(" ");
}

QByteArray Png(const QImage& image)
{
    // The buffer writes straight into data and must be open before save(), which needs a writable
    // device. The result is a complete PNG file in memory, so loading can be tested without
    // touching the disk.
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

// Left half red, right half blue; top row of the left half green: any
// mirroring shows.
QImage Marked(int w, int h)
{
    // The green row goes on after the red and replaces its top line. For Marked(4, 4), columns 0
    // and 1 are green in row 0 and red in rows 1 to 3, and columns 2 and 3 are blue throughout.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QPainter p(&image);
    p.fillRect(0, 0, w / 2, h, Qt::red);
    p.fillRect(0, 0, w / 2, 1, Qt::green);
    return image;
}

} // namespace

TEST(DrawModeRects, PlacesThePictureByMode)
{
    struct Case {
        const char* name;
        QRect area;
        QSize picture;
        TDrawMode mode;
        int inflation;
        bool flipX, flipY;
        // The expected Describe() text: left, top, right, bottom, with right and bottom exclusive,
        // so a 32 pixel picture at 0 ends at 32. Only Tile gives more than one group.
        QString rects;
    };
    // In this 52 x 84 area a 32 x 32 picture fits at 52 x 52, and centring leaves (84 - 52) / 2 =
    // 16 above it. To fill, it grows to 84 x 84, which is 32 too wide: CenterFill moves it left by
    // 16, Center3Fill by 32 / 3 = 10.
    const QRect tall(0, 0, 52, 84);
    // Halves are cut toward zero: a 31 wide picture centred in 20 starts at -11 / 2 = -5.
    // Inflation is applied before the flip, and a flip is expressed by swapped edges: -2..34
    // becomes 34..-2. Tiles run row by row and keep their full size past the area's edge.
    const Case cases[] = {
        {"CenterFit square in a tall area", tall, {32, 32}, TDrawMode::CenterFit, 0, false, false, "0,16,52,68"},
        {"Fit stays top-left", tall, {32, 32}, TDrawMode::Fit, 0, false, false, "0,0,52,52"},
        {"Fit a wide picture", tall, {64, 16}, TDrawMode::Fit, 0, false, false, "0,0,52,13"},
        {"Fit a tall picture", tall, {16, 64}, TDrawMode::Fit, 0, false, false, "0,0,21,84"},
        {"Fill overflows on the right", tall, {32, 32}, TDrawMode::Fill, 0, false, false, "0,0,84,84"},
        {"CenterFill cuts both sides alike", tall, {32, 32}, TDrawMode::CenterFill, 0, false, false, "-16,0,68,84"},
        {"Center3Fill cuts a third on the left", tall, {32, 32}, TDrawMode::Center3Fill, 0, false, false,
            "-10,0,74,84"},
        {"Stretch takes the area", tall, {32, 32}, TDrawMode::Stretch, 0, false, false, "0,0,52,84"},
        {"Center keeps the natural size", tall, {32, 32}, TDrawMode::Center, 0, false, false, "10,26,42,58"},
        {"Center of a larger picture", QRect(0, 0, 20, 20), {31, 40}, TDrawMode::Center, 0, false, false,
            "-5,-10,26,30"},
        {"Normal at the top-left", tall, {32, 32}, TDrawMode::Normal, 0, false, false, "0,0,32,32"},
        {"Tile covers with partial tiles", QRect(0, 0, 100, 40), {32, 32}, TDrawMode::Tile, 0, false, false,
            "0,0,32,32 32,0,64,32 64,0,96,32 96,0,128,32 0,32,32,64 32,32,64,64 64,32,96,64 96,32,128,64"},
        {"an empty picture takes the area", tall, {0, 0}, TDrawMode::Center, 0, false, false, "0,0,52,84"},
        {"a picture without height takes the area", tall, {10, 0}, TDrawMode::Normal, 0, false, false, "0,0,52,84"},
        {"inflation grows every side", tall, {32, 32}, TDrawMode::Normal, 2, false, false, "-2,-2,34,34"},
        {"negative inflation shrinks", tall, {32, 32}, TDrawMode::Normal, -4, false, false, "4,4,28,28"},
        {"FlipX swaps left and right", tall, {32, 32}, TDrawMode::Normal, 2, true, false, "34,-2,-2,34"},
        {"FlipY swaps top and bottom", tall, {32, 32}, TDrawMode::CenterFit, 0, false, true, "0,68,52,16"},
        {"an offset area", QRect(5, 7, 52, 84), {32, 32}, TDrawMode::CenterFit, 0, false, false, "5,23,57,75"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Describe(DrawModeRects(c.area, c.picture, c.mode, c.inflation, c.flipX, c.flipY)), c.rects);
    }
}

TEST(CImage, DrawsEachModeAtThePixels)
{
    struct Probe {
        QPoint at;
        QColor colour;
    };
    struct Case {
        const char* name;
        TDrawMode mode;
        bool flipX, flipY;
        int inflation;
        QList<Probe> probes;
    };
    // A 4 x 4 picture in a 40 x 20 control: drawn without smoothing (GIF
    // playback on), so every source pixel is a clean block.
    const QColor red(Qt::red), blue(Qt::blue), green(Qt::green), black(Qt::black);
    // Stretch makes each source pixel a 10 x 5 block, so green covers rows 0 to 4 and blue starts
    // at column 20. CenterFit gives 20 x 20 from x = 10, with the black stage on both sides. In
    // Tile the last copy starts at (36, 16), so (39, 19) is its blue corner.
    const Case cases[] = {
        {"Stretch", TDrawMode::Stretch, false, false, 0, {{{2, 0}, green}, {{2, 10}, red}, {{37, 10}, blue}}},
        {"Stretch mirrored", TDrawMode::Stretch, true, false, 0,
            {{{37, 0}, green}, {{37, 10}, red}, {{2, 10}, blue}}},
        {"Stretch upside down", TDrawMode::Stretch, false, true, 0,
            {{{2, 19}, green}, {{2, 0}, red}, {{37, 0}, blue}}},
        {"CenterFit", TDrawMode::CenterFit, false, false, 0,
            {{{5, 10}, black}, {{12, 0}, green}, {{12, 10}, red}, {{27, 10}, blue}, {{35, 10}, black}}},
        {"Normal", TDrawMode::Normal, false, false, 0, {{{0, 0}, green}, {{1, 1}, red}, {{3, 3}, blue}, {{4, 1}, black}}},
        {"Normal inflated", TDrawMode::Normal, false, false, 2,
            // 8 x 8 from (-2, -2): the green top row is cut off.
            {{{0, 0}, red}, {{1, 5}, red}, {{2, 3}, blue}, {{5, 5}, blue}, {{6, 3}, black}, {{3, 6}, black}}},
        {"Tile", TDrawMode::Tile, false, false, 0,
            {{{0, 0}, green}, {{4, 0}, green}, {{36, 0}, green}, {{36, 16}, green}, {{39, 19}, blue}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new stage and image for each case, so no flip, mode or inflation carries over from the
        // one before.
        Stage stage({40, 20});
        auto* image = new CImage(&stage);
        image->setGeometry(0, 0, 40, 20);
        image->GifSettings()->SetEnable(true);
        image->SetPicture(Marked(4, 4));
        image->SetDrawMode(c.mode);
        image->SetFlipX(c.flipX);
        image->SetFlipY(c.flipY);
        image->SetInflationValue(c.inflation);
        const QImage shot = GrabWidget(&stage);
        for (const Probe& p : c.probes)
            EXPECT_EQ(QColor(shot.pixel(p.at)), p.colour) << "at " << p.at.x() << "," << p.at.y();
    }
}

TEST(CImage, OpacityAndBackground)
{
    Stage stage({20, 20});
    auto* image = new CImage(&stage);
    image->setGeometry(0, 0, 20, 20);
    QImage white(10, 10, QImage::Format_RGB32);
    white.fill(Qt::white);
    image->SetPicture(white);
    image->SetDrawMode(TDrawMode::Normal);
    // White at opacity 102 over the black stage gives 255 * 102 / 255 = 102. The tolerance of 2
    // allows for rounding in the blend.
    image->SetOpacity(102);
    QImage shot = GrabWidget(&stage);
    EXPECT_NEAR(qRed(shot.pixel(5, 5)), 102, 2);
    EXPECT_EQ(shot.pixel(15, 15), QColor(Qt::black).rgb()); // the stage shows through

    image->SetOpacity(300); // clamped
    EXPECT_EQ(image->Opacity(), 255);

    // The background colour is the palette's Window role, and it is painted only once Transparent
    // is off. The 10 x 10 picture leaves (15, 15) bare, so yellow shows there, while (5, 5) is
    // pure white again because the opacity is now 255.
    QPalette palette = image->palette();
    palette.setColor(QPalette::Window, Qt::yellow);
    image->setPalette(palette);
    image->SetTransparent(false);
    shot = GrabWidget(&stage);
    EXPECT_EQ(shot.pixel(15, 15), QColor(Qt::yellow).rgb());
    EXPECT_EQ(shot.pixel(5, 5), QColor(Qt::white).rgb());
}

TEST(CImage, TransparentGraphicHidesTheBitmapsOwnColour)
{
    Stage stage({10, 10});
    auto* image = new CImage(&stage);
    image->setGeometry(0, 0, 10, 10);
    QImage bitmap(10, 10, QImage::Format_RGB32);
    bitmap.fill(Qt::magenta); // the bottom-left colour
    // The temporary painter is destroyed at the end of this statement, so painting on the bitmap
    // has ended before it is handed to SetPicture.
    QPainter(&bitmap).fillRect(0, 0, 5, 5, Qt::cyan);
    image->SetPicture(bitmap);
    image->SetDrawMode(TDrawMode::Normal);
    EXPECT_EQ(GrabWidget(&stage).pixel(8, 8), QColor(Qt::magenta).rgb());
    // The colour to hide comes from the bitmap itself, not from a setting. Magenta at (8, 8) now
    // lets the black stage through, while cyan, which differs from it, is still drawn.
    image->SetTransparentGraphic(true);
    const QImage shot = GrabWidget(&stage);
    EXPECT_EQ(shot.pixel(8, 8), QColor(Qt::black).rgb());
    EXPECT_EQ(shot.pixel(2, 2), QColor(Qt::cyan).rgb());
}

TEST(CImage, CanvasOnlyForBitmaps)
{
    CImage image;
    image.resize(30, 20);
    QImage& canvas = image.Canvas(); // no picture: a bitmap of the control's size
    EXPECT_EQ(canvas.size(), QSize(30, 20));
    EXPECT_EQ(image.PictureKind(), TPictureKind::Bitmap);
    // The reference leads to the control's own picture: what is painted through it can be read
    // back from Picture() without setting it again.
    canvas.fill(Qt::red);
    EXPECT_EQ(image.Picture().pixel(3, 3), QColor(Qt::red).rgb());
    EXPECT_EQ(&image.CachedCanvas(), &image.Canvas()); // no cache: the canvas

    QImage png(8, 8, QImage::Format_ARGB32);
    png.fill(Qt::green);
    ASSERT_TRUE(image.LoadFromData(Png(png)));
    EXPECT_EQ(image.PictureKind(), TPictureKind::Png);
    EXPECT_THROW(image.Canvas(), EInvalidOperation);
    // The second call is there to read the message, which EXPECT_THROW does not hand over. If
    // nothing were thrown this block would pass in silence, so the check above it is needed as
    // well.
    try {
        image.Canvas();
    } catch (const EInvalidOperation& error) {
        EXPECT_STREQ(error.what(), "Can only modify an image if it contains a bitmap");
    }
    EXPECT_FALSE(image.LoadFromData("not a picture"));
    EXPECT_EQ(image.PictureKind(), TPictureKind::Png); // the old picture stays
}

TEST(CImage, DrawCacheKeepsACopyOfWhatIsDrawn)
{
    Stage stage({20, 20});
    auto* image = new CImage(&stage);
    image->setGeometry(0, 0, 20, 20);
    image->SetPicture(Marked(10, 10));
    image->SetDrawMode(TDrawMode::Normal);
    image->SetDrawCache(true);
    // Painting is what fills the cache, so a grab has to come before its pixels are read.
    GrabWidget(&stage);
    QImage& cache = image->CachedCanvas();
    EXPECT_EQ(cache.size(), QSize(20, 20));
    EXPECT_EQ(QColor(cache.pixel(2, 5)), QColor(Qt::red));
    // The cache holds only what the control itself draws. Outside the 10 x 10 picture it stays
    // fully transparent and does not pick up the black of the stage.
    EXPECT_EQ(qAlpha(cache.pixel(15, 15)), 0);

    // The cache takes the control's new size with no grab in between.
    image->resize(30, 25);
    EXPECT_EQ(image->CachedCanvas().size(), QSize(30, 25));
    image->SetDrawCache(false);
    EXPECT_EQ(&image->CachedCanvas(), &image->Canvas());
}

TEST(CImage, AutoSizeAndInflate)
{
    Stage stage({100, 100});
    auto* image = new CImage(&stage);
    EXPECT_EQ(image->size(), QSize(150, 100));
    image->move(10, 10);
    // AutoSize is switched on while there is no picture yet; the control takes the picture's size
    // when SetPicture is called.
    image->SetAutoSize(true);
    image->SetPicture(Marked(32, 24));
    EXPECT_EQ(image->size(), QSize(32, 24));
    // The arguments run top, right, bottom, left. From (10, 10) with 32 x 24, the left edge moves
    // out by 4 to 6 and the top by 1 to 9; the width grows by 4 + 2 to 38, the height by 1 + 3 to
    // 28.
    image->Inflate(1, 2, 3, 4);
    EXPECT_EQ(image->geometry(), QRect(6, 9, 38, 28));
}

TEST(CImage, ClickFiresOnRelease)
{
    Stage stage({40, 40});
    auto* image = new CImage(&stage);
    image->setGeometry(0, 0, 40, 40);
    GrabWidget(&stage);
    QSignalSpy clicks(image, &CImage::OnClick);
    // mouseClick sends a press and then a release, so a signal on both halves would count 2.
    QTest::mouseClick(image, Qt::LeftButton, {}, {5, 5});
    EXPECT_EQ(clicks.count(), 1);
}

namespace {

// Two frames: red, then blue; no loop extension, so endless play is ours.
QByteArray TwoFrameGif(int delayCs)
{
    const QList<QColor> palette{Qt::black, Qt::red, Qt::blue, Qt::white};
    // Round brackets matter here: 16 copies of one palette index, one for each pixel of the 4 x 4
    // frame. Braces would make a list of just two values.
    const QList<quint8> red(16, 1), blue(16, 2);
    return WriteGif(4, 4, palette, {{red, delayCs}, {blue, delayCs}});
}

} // namespace

TEST(CImage, LoadsEveryFrameOfAGif)
{
    CImage image;
    ASSERT_TRUE(image.LoadFromData(TwoFrameGif(20)));
    EXPECT_EQ(image.PictureKind(), TPictureKind::Gif);
    EXPECT_TRUE(image.IsAnimatedGif());
    ASSERT_EQ(image.FrameCount(), 2);
    EXPECT_EQ(QColor(image.Picture().pixel(1, 1)), QColor(Qt::red));
    // GIF delays are in hundredths of a second and the interval is in milliseconds: 20 becomes 200
    // at the default speed.
    EXPECT_EQ(image.FrameInterval(), 200);
}

TEST(CImage, GifPlaysInALoopAtItsSpeed)
{
    Stage stage({8, 8});
    auto* image = new CImage(&stage);
    image->setGeometry(0, 0, 8, 8);
    ASSERT_TRUE(image->LoadFromData(TwoFrameGif(20)));
    image->SetDrawMode(TDrawMode::Stretch);
    GrabWidget(&stage);

    // Longer than the 200 ms frame, so a running playback would have left frame 0 by now.
    QTest::qWait(300);
    EXPECT_EQ(image->FrameIndex(), 0); // playback off

    // The speed is a percentage: 200 ms * 100 / 500 = 40 ms.
    image->GifSettings()->SetAnimationSpeed(500);
    EXPECT_EQ(image->FrameInterval(), 40);
    QElapsedTimer clock;
    // The clock starts before playback does, so the measured time cannot come out shorter than the
    // real frame time.
    clock.start();
    image->GifSettings()->SetEnable(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return image->FrameIndex() == 1; }, 2000));
    // Set a little under 40 ms to allow for an early timer. The upper limit is only the generous
    // wait, so a slow machine does not fail the test.
    EXPECT_GE(clock.elapsed(), 35);
    EXPECT_EQ(QColor(GrabWidget(&stage).pixel(4, 4)), QColor(Qt::blue));
    // Past the last frame it starts again, and keeps going.
    ASSERT_TRUE(QTest::qWaitFor([&] { return image->FrameIndex() == 0; }, 2000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return image->FrameIndex() == 1; }, 2000));
    // Three frame changes have passed since the clock started: to 1, back to 0, and to 1 again.
    EXPECT_GE(clock.elapsed(), 3 * 35);

    image->GifSettings()->SetEnable(false);
    const int held = image->FrameIndex();
    // More than three frame times at 40 ms, enough for a timer still running to show itself.
    QTest::qWait(150);
    EXPECT_EQ(image->FrameIndex(), held);
}

TEST(CImage, ASpeedChangeTakesEffectAtOnce)
{
    CImage image;
    ASSERT_TRUE(image.LoadFromData(TwoFrameGif(100))); // 1 s frames
    image.GifSettings()->SetAnimationSpeed(10); // 10 s at this speed
    image.GifSettings()->SetEnable(true);
    EXPECT_EQ(image.FrameInterval(), 10000);
    // Lets the wait for the 10 s frame get under way, so the next speed change has to cut a
    // pending interval short.
    QTest::qWait(50);
    image.GifSettings()->SetAnimationSpeed(1000);
    EXPECT_EQ(image.FrameInterval(), 100);
    // The limit of 3 s lies well below the old 10 s, so this succeeds only if the new 100 ms
    // interval replaces the one already running.
    EXPECT_TRUE(QTest::qWaitFor([&] { return image.FrameIndex() == 1; }, 3000));

    // Declared after image, so it is destroyed first: an image that kept this pointer would be
    // left with a dangling one. Both values differ from the current ones, so the reads below show
    // that they were taken over.
    CImageGif copy;
    copy.SetEnable(false);
    copy.SetAnimationSpeed(50);
    image.SetGifSettings(&copy); // assigning copies the members
    EXPECT_FALSE(image.GifSettings()->Enable());
    EXPECT_EQ(image.GifSettings()->AnimationSpeed(), 50);
}
