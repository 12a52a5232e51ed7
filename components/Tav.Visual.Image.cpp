/*
 * Works out where a picture goes inside a control, decodes and keeps its frames, and paints and
 * animates them. Loading, setting or clearing replaces the frames, delays, index and kind together
 * and ends in PictureChanged, which resizes on request, queues a paint and restarts the GIF timer.
 * A paint takes the current frame, asks DrawModeRects for the target rectangles and draws into
 * each, then repeats the drawing into the cache image when that is on. A single-shot timer drives
 * playback: each tick moves the frame index and arms the timer again with the new frame's own
 * delay.
 */
#include "components/Tav.Visual.Image.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <utility>

// --- Placement -------------------------------------------------------------

namespace {

// The exclusive right edge. QRect::right() gives x + width - 1, which would put the placement
// arithmetic one pixel off.
int Right(const QRect& area)
{
    return area.x() + area.width();
}

int Bottom(const QRect& area)
{
    return area.y() + area.height();
}

// The largest rectangle of the picture's aspect inside the area or, with
// `cover`, the smallest one around it; at the area's top-left corner.
TDrawRect AspectRect(const QRect& area, QSize picture, bool cover)
{
    // Tries the full width first and switches to the full height if that breaks the rule. Area
    // 200×100 with a 100×100 picture starts at 200×200: fitting finds 200 > 100 and ends at
    // 100×100, while covering keeps 200×200. The products are taken in 64 bits so that large sizes
    // do not overflow, and the caller has already ruled out a zero picture size.
    int w = area.width();
    int h = int(qint64(picture.height()) * area.width() / picture.width());
    if (cover ? h < area.height() : h > area.height()) {
        h = area.height();
        w = int(qint64(picture.width()) * area.height() / picture.height());
    }
    return {area.x(), area.y(), area.x() + w, area.y() + h};
}

// Moves the rectangle by a share of the space between its right and bottom
// edges and the area's: half centres it, a third leaves a third of any
// overflow on the left and top.
TDrawRect MoveTowardsCentre(TDrawRect r, const QRect& area, int share)
{
    // The space is negative when the rectangle overflows the area, so the same formula moves it
    // left or up. A 200 pixel high rectangle in a 100 pixel high area moves by -50 with share 2
    // and by -33 with share 3.
    const int dx = (Right(area) - r.Right) / share;
    const int dy = (Bottom(area) - r.Bottom) / share;
    return {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
}

QList<TDrawRect> PlacedRects(const QRect& area, QSize picture, TDrawMode mode)
{
    const TDrawRect whole{area.x(), area.y(), Right(area), Bottom(area)};
    // An empty picture would divide by zero in AspectRect and keep the Tile loops from advancing,
    // so it gets the whole area instead.
    if (picture.width() < 1 || picture.height() < 1)
        return {whole};
    const TDrawRect natural{area.x(), area.y(), area.x() + picture.width(), area.y() + picture.height()};
    switch (mode) {
    case TDrawMode::Stretch:
        return {whole};
    case TDrawMode::Fit:
        return {AspectRect(area, picture, false)};
    case TDrawMode::CenterFit:
        return {MoveTowardsCentre(AspectRect(area, picture, false), area, 2)};
    case TDrawMode::Fill:
        return {AspectRect(area, picture, true)};
    case TDrawMode::CenterFill:
        return {MoveTowardsCentre(AspectRect(area, picture, true), area, 2)};
    case TDrawMode::Center3Fill:
        return {MoveTowardsCentre(AspectRect(area, picture, true), area, 3)};
    case TDrawMode::Center:
        return {MoveTowardsCentre(natural, area, 2)};
    case TDrawMode::Normal:
        return {natural};
    // Tiles start at the area's top-left corner and keep their full size, so the last column and
    // row may reach past the area. With a width of 100 and a picture 40 wide they start at 0, 40
    // and 80, and the last one ends at 120.
    case TDrawMode::Tile: {
        QList<TDrawRect> tiles;
        for (int y = area.y(); y < Bottom(area); y += picture.height())
            for (int x = area.x(); x < Right(area); x += picture.width())
                tiles.append({x, y, x + picture.width(), y + picture.height()});
        return tiles;
    }
    }
    return {whole};
}

} // namespace

QList<TDrawRect> DrawModeRects(const QRect& area, QSize picture, TDrawMode mode, int inflation, bool flipX, bool flipY)
{
    QList<TDrawRect> rects = PlacedRects(area, picture, mode);
    for (TDrawRect& r : rects) {
        // Inflation has to come before the mirroring: once the edges are swapped, the same sums
        // would shrink the rectangle. Edges 10 and 50 inflated by 5 become 5 and 55, and flipped
        // they are Left 55 and Right 5. Inflated tiles overlap their neighbours.
        r = {r.Left - inflation, r.Top - inflation, r.Right + inflation, r.Bottom + inflation};
        if (flipX)
            std::swap(r.Left, r.Right);
        if (flipY)
            std::swap(r.Top, r.Bottom);
    }
    return rects;
}

// --- CImage ----------------------------------------------------------------

namespace {

// The kind decides more than a label: only Gif is animated, only Bitmap may be drawn on through
// Canvas, and Icon and Metafile skip the transparent-colour step. A format not listed here, or an
// empty name, counts as Bitmap.
TPictureKind KindOfFormat(const QByteArray& format)
{
    if (format == "gif")
        return TPictureKind::Gif;
    if (format == "png")
        return TPictureKind::Png;
    if (format == "jpeg" || format == "jpg")
        return TPictureKind::Jpeg;
    if (format == "ico" || format == "cur")
        return TPictureKind::Icon;
    if (format == "svg" || format == "svgz")
        return TPictureKind::Metafile;
    return TPictureKind::Bitmap;
}

// A bitmap's own transparent colour is the colour of its bottom-left pixel.
QImage WithTransparentColour(const QImage& frame)
{
    // A frame that already has an alpha channel keeps it; the key colour is only for opaque
    // pictures.
    if (frame.isNull() || frame.hasAlphaChannel())
        return frame;
    // One 32-bit QRgb per pixel is what the scan line cast below relies on. The match is exact, so
    // near shades stay opaque, and a picture of a single colour disappears completely.
    QImage result = frame.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = result.pixel(0, result.height() - 1);
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x)
            if (line[x] == key)
                line[x] = 0;
    }
    return result;
}

} // namespace

// The settings group is a child object, so it goes away with the control. The timer is single-shot
// because GIF frames can differ in delay; NextFrame arms it again for each one.
CImage::CImage(QWidget* parent)
    : QWidget(parent)
    , FGifSettings(new CImageGif(this))
{
    resize(150, 100);
    FGifTimer.setSingleShot(true);
    connect(&FGifTimer, &QTimer::timeout, this, &CImage::NextFrame);
    connect(FGifSettings, &TMPersistent::Changed, this, &CImage::ApplyGifSettings);
}

bool CImage::LoadFromFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return LoadFromData(file.readAll());
}

bool CImage::LoadFromData(const QByteArray& data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The format has to be asked for before reading, since the reader may report an empty name
    // once the data is used up.
    const TPictureKind kind = KindOfFormat(reader.format());
    QList<QImage> frames;
    QList<int> delays;
    // Reads until the decoder yields a null frame. Formats without animation stop after their
    // first image, so frames and delays stay equally long.
    for (;;) {
        QImage frame = reader.read();
        if (frame.isNull())
            break;
        frames.append(frame);
        delays.append(reader.nextImageDelay());
        if (!reader.supportsAnimation())
            break;
    }
    // Nothing has been stored up to here, so data that cannot be decoded leaves the previous
    // picture on show.
    if (frames.isEmpty())
        return false;
    FFrames = frames;
    FDelays = delays;
    FFrame = 0;
    FKind = kind;
    PictureChanged();
    return true;
}

void CImage::SetPicture(const QImage& bitmap)
{
    if (bitmap.isNull()) {
        ClearPicture();
        return;
    }
    FFrames = {bitmap};
    FDelays = {0};
    FFrame = 0;
    FKind = TPictureKind::Bitmap;
    PictureChanged();
}

void CImage::ClearPicture()
{
    FFrames.clear();
    FDelays.clear();
    FFrame = 0;
    FKind = TPictureKind::None;
    PictureChanged();
}

QImage CImage::Picture() const
{
    return FFrames.isEmpty() ? QImage() : FFrames[FFrame];
}

int CImage::FrameInterval() const
{
    // A speed of 0 or below means no playback; returning here also keeps it out of the division.
    if (FDelays.isEmpty() || FGifSettings->AnimationSpeed() <= 0)
        return 0;
    // A GIF counts in hundredths; a delay of 0 would spin the timer.
    const int delay = std::max(FDelays[FFrame], 10);
    // A 100 ms frame at speed 200 stays 50 ms. At very high speeds the division can reach 0, as
    // with 10 ms at 2000 percent, so the result is kept at 1 ms or more.
    return std::max(1, int(qint64(delay) * 100 / FGifSettings->AnimationSpeed()));
}

// The reference points into the frame list, so it must not be kept across a load, a new picture or
// a clear. Drawing on it does not repaint the control; the caller asks for that. PNG and JPEG
// pictures throw too, as their kind is not Bitmap.
QImage& CImage::Canvas()
{
    if (FKind == TPictureKind::None) {
        QImage blank(size(), QImage::Format_ARGB32_Premultiplied);
        blank.fill(Qt::transparent);
        FFrames = {blank};
        FDelays = {0};
        FFrame = 0;
        FKind = TPictureKind::Bitmap;
    }
    if (FKind != TPictureKind::Bitmap)
        throw EInvalidOperation("Can only modify an image if it contains a bitmap");
    return FFrames[0];
}

// With the cache on this is the control-sized copy of the last painting, and the next paint of a
// picture wipes whatever was drawn on it. Without a cache it falls back to Canvas and can throw
// like it.
QImage& CImage::CachedCanvas()
{
    return FCache.isNull() ? Canvas() : FCache;
}

void CImage::InvalidateControl()
{
    repaint();
}

void CImage::Inflate(int up, int right, int down, int left)
{
    // The left and up amounts also move the origin, so the opposite edges stay where they were.
    // Inflate(1, 2, 3, 4) moves the control by -4, -1 and adds 6 to the width and 4 to the height.
    setGeometry(x() - left, y() - up, width() + left + right, height() + up + down);
}

void CImage::SetDrawMode(TDrawMode mode)
{
    if (FDrawMode == mode)
        return;
    FDrawMode = mode;
    update();
}

void CImage::SetOpacity(int opacity)
{
    opacity = std::clamp(opacity, 0, 255);
    if (FOpacity == opacity)
        return;
    FOpacity = opacity;
    update();
}

void CImage::SetSmooth(bool on)
{
    if (FSmooth == on)
        return;
    FSmooth = on;
    update();
}

void CImage::SetTransparent(bool on)
{
    if (FTransparent == on)
        return;
    FTransparent = on;
    PictureChanged();
}

void CImage::SetTransparentGraphic(bool on)
{
    if (FTransparentGraphic == on)
        return;
    FTransparentGraphic = on;
    PictureChanged();
}

void CImage::SetFlipX(bool on)
{
    if (FFlipX == on)
        return;
    FFlipX = on;
    update();
}

void CImage::SetFlipY(bool on)
{
    if (FFlipY == on)
        return;
    FFlipY = on;
    update();
}

void CImage::SetInflationValue(int pixels)
{
    if (FInflationValue == pixels)
        return;
    FInflationValue = pixels;
    update();
}

void CImage::SetDrawCache(bool on)
{
    if (FDrawCache == on)
        return;
    FDrawCache = on;
    if (on) {
        // The cache starts out transparent and gets its content from the paint queued below.
        FCache = QImage(size(), QImage::Format_ARGB32_Premultiplied);
        FCache.fill(Qt::transparent);
    } else {
        FCache = QImage();
    }
    update();
}

void CImage::SetRotationAngle(float angle)
{
    // Kept for layouts that set it; the picture is drawn unrotated.
    FRotationAngle = angle;
    update();
}

void CImage::SetGifSettings(const CImageGif* settings)
{
    // Copies the values instead of taking the pointer, so the caller keeps its object and the
    // signal connected in the constructor stays valid.
    FGifSettings->Assign(settings);
    ApplyGifSettings();
}

void CImage::SetAutoSize(bool on)
{
    if (FAutoSize == on)
        return;
    FAutoSize = on;
    PictureChanged();
}

// The common last step after a change of picture. An empty picture leaves the control's size
// alone. Restarting the timer gives the current frame its full delay again.
void CImage::PictureChanged()
{
    const QImage picture = Picture();
    if (FAutoSize && picture.width() > 0 && picture.height() > 0)
        resize(picture.size());
    update();
    ApplyGifSettings();
}

void CImage::ApplyGifSettings()
{
    // Stopping first makes this the one place that decides whether playback runs, whatever
    // changed: picture, Enable or speed.
    FGifTimer.stop();
    if (IsAnimatedGif() && FGifSettings->Enable() && FGifSettings->AnimationSpeed() > 0)
        FGifTimer.start(FrameInterval());
}

void CImage::NextFrame()
{
    // Wraps to the first frame, so with three frames 2 is followed by 0. The list cannot be empty
    // here, because the timer only runs for a GIF of several frames and PictureChanged stops it
    // for anything else.
    FFrame = (FFrame + 1) % int(FFrames.size());
    update();
    ApplyGifSettings();
}

QList<TDrawRect> CImage::Rects() const
{
    return DrawModeRects(rect(), Picture().size(), FDrawMode, FInflationValue, FFlipX, FFlipY);
}

// The transparent colour is applied to a copy at each paint, so the stored frames keep their
// pixels and switching the option off brings them back.
QImage CImage::FrameToDraw() const
{
    const QImage frame = Picture();
    const bool hasOwnTransparency = FKind == TPictureKind::Icon || FKind == TPictureKind::Metafile;
    if (FTransparentGraphic && !hasOwnTransparency)
        return WithTransparentColour(frame);
    return frame;
}

void CImage::DrawRects(QPainter& painter, const QImage& frame, const QList<TDrawRect>& rects) const
{
    painter.setOpacity(FOpacity / 255.0);
    // With GIF playback the picture draws itself, pixel for pixel as GIFs
    // are meant to look; otherwise it goes through the smooth scaler.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !FGifSettings->Enable());
    for (const TDrawRect& r : rects) {
        // Drawing needs a normal rectangle, so the edges are sorted here and the mirroring is left
        // to the transform below.
        const QRect target(std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::abs(r.Right - r.Left),
            std::abs(r.Bottom - r.Top));
        if (target.isEmpty())
            continue;
        // Each rectangle starts from the unmirrored state; otherwise the flips of several tiles
        // would add up.
        painter.save();
        // Mirrors the target onto itself: x becomes Left + Right - x.
        if (r.Right < r.Left) {
            // With Left 55 and Right 5 the scale turns x into -x and the translation adds 60, so 5
            // lands on 55 and 55 on 5.
            painter.translate(r.Left + r.Right, 0);
            painter.scale(-1, 1);
        }
        if (r.Bottom < r.Top) {
            painter.translate(0, r.Top + r.Bottom);
            painter.scale(1, -1);
        }
        painter.drawImage(target, frame);
        painter.restore();
    }
}

void CImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!FTransparent)
        painter.fillRect(rect(), palette().window());
    const QImage frame = FrameToDraw();
    if (frame.isNull())
        return;
    const QList<TDrawRect> rects = Rects();
    DrawRects(painter, frame, rects);
    if (FDrawCache && !FCache.isNull()) {
        // The cache is cleared first because translucent drawing would otherwise build up from
        // paint to paint. It receives the picture without the window background.
        FCache.fill(Qt::transparent);
        QPainter cachePainter(&FCache);
        DrawRects(cachePainter, frame, rects);
    }
}

void CImage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (FDrawCache) {
        // The rectangles are computed from the control's size, so the cache has to match it.
        FCache = QImage(size(), QImage::Format_ARGB32_Premultiplied);
        FCache.fill(Qt::transparent);
    }
}

void CImage::mousePressEvent(QMouseEvent* event)
{
    // Pressing another button while the left one is held cancels the pending click.
    FPressed = event->button() == Qt::LeftButton;
}

void CImage::mouseReleaseEvent(QMouseEvent* event)
{
    // A click needs the left button pressed and released with the pointer still inside. The flag
    // is cleared before the signal goes out.
    const bool click = FPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    FPressed = false;
    if (click)
        emit OnClick();
}
