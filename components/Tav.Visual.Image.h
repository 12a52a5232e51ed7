#pragma once
// CImage: a picture control. Draws its picture by one of nine placement
// modes, mirrored, inflated and at an overall opacity, and plays animated
// GIFs in an endless loop at an adjustable speed.

#include "components/Tav.Visual.Persistent.h"

#include <QImage>
#include <QList>
#include <QTimer>
#include <QWidget>

#include <stdexcept>

enum class TDrawMode : quint8 { Fill, Fit, Stretch, Center, CenterFill, Center3Fill, CenterFit, Normal, Tile };

// A destination rectangle by its edges. Right < Left (Bottom < Top) means the
// picture is drawn mirrored; the right and bottom edges are exclusive.
struct TDrawRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool operator==(const TDrawRect&) const = default;
};

// Where a picture of `picture` size goes inside `area` (one rectangle, or
// every tile), grown by `inflation` and mirrored by swapping edges.
QList<TDrawRect> DrawModeRects(const QRect& area, QSize picture, TDrawMode mode, int inflation = 0,
    bool flipX = false, bool flipY = false);

// Raised by CImage::Canvas for a picture that is not a bitmap.
class EInvalidOperation : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class TPictureKind : quint8 { None, Bitmap, Png, Jpeg, Gif, Icon, Metafile };

class CImage;

class CImageGif : public TMPersistent {
    Q_OBJECT
    Q_PROPERTY(bool Enable READ Enable WRITE SetEnable)
    Q_PROPERTY(int AnimationSpeed READ AnimationSpeed WRITE SetAnimationSpeed)

public:
    using TMPersistent::TMPersistent;

    bool Enable() const { return FEnable; }
    void SetEnable(bool on) { Store(FEnable, on); }
    // Percent of the GIF's own frame timing: 200 plays twice as fast.
    int AnimationSpeed() const { return FAnimationSpeed; }
    void SetAnimationSpeed(int percent) { Store(FAnimationSpeed, percent); }

private:
    bool FEnable = false;
    int FAnimationSpeed = 100;
};

class CImage : public QWidget {
    Q_OBJECT
    Q_PROPERTY(TDrawMode DrawMode READ DrawMode WRITE SetDrawMode)
    Q_PROPERTY(int Opacity READ Opacity WRITE SetOpacity)
    Q_PROPERTY(bool Smooth READ Smooth WRITE SetSmooth)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
    Q_PROPERTY(bool TransparentGraphic READ TransparentGraphic WRITE SetTransparentGraphic)
    Q_PROPERTY(bool FlipX READ FlipX WRITE SetFlipX)
    Q_PROPERTY(bool FlipY READ FlipY WRITE SetFlipY)
    Q_PROPERTY(int InflationValue READ InflationValue WRITE SetInflationValue)
    Q_PROPERTY(bool DrawCache READ DrawCache WRITE SetDrawCache)
    Q_PROPERTY(float RotationAngle READ RotationAngle WRITE SetRotationAngle)
    Q_PROPERTY(CImageGif* GifSettings READ GifSettings)
    Q_PROPERTY(bool IncrementalDisplay READ IncrementalDisplay WRITE SetIncrementalDisplay)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)

public:
    explicit CImage(QWidget* parent = nullptr);

    // The picture: assigning copies it. Files and data may hold any format
    // Qt reads (PNG, JPEG, BMP, GIF, ICO ...); a GIF keeps all its frames.
    bool LoadFromFile(const QString& fileName);
    bool LoadFromData(const QByteArray& data);
    void SetPicture(const QImage& bitmap);
    void ClearPicture();
    // The frame on show; a null image when there is no picture.
    QImage Picture() const;
    TPictureKind PictureKind() const { return FKind; }
    bool IsAnimatedGif() const { return FFrames.size() > 1 && FKind == TPictureKind::Gif; }
    int FrameIndex() const { return FFrame; }
    int FrameCount() const { return int(FFrames.size()); }
    // How long the current GIF frame stays, at the current speed.
    int FrameInterval() const;

    // The picture's bitmap to draw on; an empty bitmap of the control's size
    // when there is no picture. Throws EInvalidOperation for other pictures.
    QImage& Canvas();
    QImage& CachedCanvas();
    // Invalidates and paints at once.
    void InvalidateControl();
    // Grows the control's bounds by these amounts on the four sides.
    void Inflate(int up, int right, int down, int left);

    TDrawMode DrawMode() const { return FDrawMode; }
    void SetDrawMode(TDrawMode mode);
    int Opacity() const { return FOpacity; }
    void SetOpacity(int opacity);
    bool Smooth() const { return FSmooth; }
    void SetSmooth(bool on);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool on);
    bool TransparentGraphic() const { return FTransparentGraphic; }
    void SetTransparentGraphic(bool on);
    bool FlipX() const { return FFlipX; }
    void SetFlipX(bool on);
    bool FlipY() const { return FFlipY; }
    void SetFlipY(bool on);
    int InflationValue() const { return FInflationValue; }
    void SetInflationValue(int pixels);
    bool DrawCache() const { return FDrawCache; }
    void SetDrawCache(bool on);
    float RotationAngle() const { return FRotationAngle; }
    void SetRotationAngle(float angle);
    CImageGif* GifSettings() const { return FGifSettings; }
    void SetGifSettings(const CImageGif* settings);
    bool IncrementalDisplay() const { return FIncrementalDisplay; }
    void SetIncrementalDisplay(bool on) { FIncrementalDisplay = on; }
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool on);
    int Tag() const { return FTag; }
    void SetTag(int tag) { FTag = tag; }

    QSize sizeHint() const override { return {150, 100}; }

signals:
    void OnClick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void PictureChanged();
    void ApplyGifSettings();
    void NextFrame();
    QList<TDrawRect> Rects() const;
    void DrawRects(QPainter& painter, const QImage& frame, const QList<TDrawRect>& rects) const;
    QImage FrameToDraw() const;

    QList<QImage> FFrames;
    QList<int> FDelays; // ms per frame at normal speed
    int FFrame = 0;
    TPictureKind FKind = TPictureKind::None;
    QTimer FGifTimer;
    QImage FCache;
    bool FPressed = false;

    TDrawMode FDrawMode = TDrawMode::CenterFit;
    int FOpacity = 255;
    bool FSmooth = true;
    bool FTransparent = true;
    bool FTransparentGraphic = false;
    bool FFlipX = false;
    bool FFlipY = false;
    int FInflationValue = 0;
    bool FDrawCache = false;
    float FRotationAngle = 0;
    CImageGif* FGifSettings;
    bool FIncrementalDisplay = false;
    bool FAutoSize = false;
    int FTag = 0;
};
