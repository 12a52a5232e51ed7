/*
 * Stores unscaled measures as Qt properties on widgets and layouts and turns them into real
 * pixels. The SetDesign functions write a property and apply it at scale 1, so a page has its
 * design look before any scaling. ApplyScale then walks the object tree and computes from the
 * stored values rather than the current sizes, so repeated rescaling accumulates no rounding
 * error. Widgets that paint their own measures receive the factor through TScalable. Whatever is
 * added to a page after ApplyScale stays at scale 1 until the next call.
 */
#include "game/TerminalLayout.h"

#include <QBoxLayout>
#include <QFontDatabase>
#include <QPainter>
#include <QVariantList>

#include <algorithm>
#include <cmath>

namespace Terminal {

namespace {

// Keys of dynamic properties. One that was never set reads back as an invalid QVariant, which lets
// the Apply functions tell "no design measure" from a stored 0.
constexpr const char* FontPx = "tavDesignFontPx";
constexpr const char* FontBold = "tavDesignFontBold";
constexpr const char* FixedW = "tavDesignFixedWidth";
constexpr const char* FixedH = "tavDesignFixedHeight";
constexpr const char* MinH = "tavDesignMinimumHeight";
constexpr const char* Margins = "tavDesignMargins";
constexpr const char* Spacing = "tavDesignSpacing";

QFont TerminalFont(int px, bool bold)
{
    QFont font(FontFamily);
    // Qt does not accept a pixel size of 0 or less, and Scaled returns 0 for a stored 0.
    font.setPixelSize(std::max(px, 1));
    font.setBold(bold);
    font.setStyleHint(QFont::Monospace);
    // The face is drawn from square pixels: hinting would make them uneven.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

void ApplyFont(QWidget* widget, double s)
{
    const QVariant px = widget->property(FontPx);
    if (!px.isValid())
        return;
    const QFont font = TerminalFont(Scaled(px.toInt(), s), widget->property(FontBold).toBool());
    // Owner-drawn components publish their caption font as "Font".
    if (widget->metaObject()->indexOfProperty("Font") >= 0)
        widget->setProperty("Font", font);
    else
        widget->setFont(font);
}

void ApplySizes(QWidget* widget, double s)
{
    if (const QVariant w = widget->property(FixedW); w.isValid())
        widget->setFixedWidth(Scaled(w.toInt(), s));
    if (const QVariant h = widget->property(FixedH); h.isValid())
        widget->setFixedHeight(Scaled(h.toInt(), s));
    if (const QVariant h = widget->property(MinH); h.isValid())
        widget->setMinimumHeight(Scaled(h.toInt(), s));
}

void ApplyLayout(QLayout* layout, double s)
{
    if (const QVariant m = layout->property(Margins); m.isValid()) {
        const QVariantList v = m.toList();
        // Relies on SetDesignMargins having stored exactly four entries, in the order left, top,
        // right, bottom.
        layout->setContentsMargins(Scaled(v[0].toInt(), s), Scaled(v[1].toInt(), s), Scaled(v[2].toInt(), s),
                                   Scaled(v[3].toInt(), s));
    }
    if (const QVariant sp = layout->property(Spacing); sp.isValid())
        layout->setSpacing(Scaled(sp.toInt(), s));
}

} // namespace

void LoadGameFonts()
{
    static bool loaded = false;
    if (loaded)
        return;
    // Set before loading, so a font that fails to register is not tried again.
    loaded = true;
    QFontDatabase::addApplicationFont(QStringLiteral(":/game/fonts/Terminal-Regular.ttf"));
    QFontDatabase::addApplicationFont(QStringLiteral(":/game/fonts/Terminal-Bold.ttf"));
    if (!QFontDatabase::families().contains(QStringLiteral("Segoe Fluent Icons")))
        QFontDatabase::addApplicationFont(QStringLiteral(":/game/fonts/SegoeIcons.ttf"));
}

double ScaleFor(const QSize& size)
{
    // An empty size has no usable ratio; a factor of 0 would shrink every positive measure to 1
    // pixel.
    if (size.width() <= 0 || size.height() <= 0)
        return 1.0;
    // For example, 1263 x 1384 gives ratios 1.5 and 2.0, so the factor is 1.5 and the spare height
    // is left to the layouts.
    return std::min(double(size.width()) / DesignWidth, double(size.height()) / DesignHeight);
}

int Scaled(double designPx, double s)
{
    if (designPx == 0)
        return 0;
    // Halves round away from zero: 27 at 0.5 is 13.5 and becomes 14. A frame of 1 at 0.4 rounds to
    // 0 and is lifted to 1, and -1 likewise stays -1, so only a true 0 vanishes.
    const int v = int(std::lround(designPx * s));
    if (designPx > 0)
        return std::max(v, 1);
    return std::min(v, -1);
}

void SetDesignFont(QWidget* widget, int px, bool bold)
{
    // Both properties must be in place before ApplyFont, which reads them back.
    widget->setProperty(FontPx, px);
    widget->setProperty(FontBold, bold);
    ApplyFont(widget, 1.0);
}

void SetDesignFixedHeight(QWidget* widget, int px)
{
    widget->setProperty(FixedH, px);
    widget->setFixedHeight(px);
}

void SetDesignFixedWidth(QWidget* widget, int px)
{
    widget->setProperty(FixedW, px);
    widget->setFixedWidth(px);
}

void SetDesignFixedSize(QWidget* widget, int w, int h)
{
    SetDesignFixedWidth(widget, w);
    SetDesignFixedHeight(widget, h);
}

void SetDesignMinimumHeight(QWidget* widget, int px)
{
    widget->setProperty(MinH, px);
    widget->setMinimumHeight(px);
}

void SetDesignMargins(QLayout* layout, int left, int top, int right, int bottom)
{
    layout->setProperty(Margins, QVariantList{left, top, right, bottom});
    layout->setContentsMargins(left, top, right, bottom);
}

void SetDesignSpacing(QLayout* layout, int px)
{
    layout->setProperty(Spacing, px);
    layout->setSpacing(px);
}

void ApplyScale(QWidget* root, double s)
{
    // findChildren searches recursively but leaves out root itself, hence the prepend.
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* widget : widgets) {
        ApplyFont(widget, s);
        ApplySizes(widget, s);
        // TScalable is a plain C++ class unknown to Qt's meta-object system, so this takes
        // dynamic_cast.
        if (auto* scalable = dynamic_cast<TScalable*>(widget))
            scalable->SetScale(s);
    }
    for (QLayout* layout : root->findChildren<QLayout*>())
        ApplyLayout(layout, s);
}

TBox::TBox(QWidget* parent, QColor fill, QColor frame, int frameWidth)
    : QWidget(parent), FFill(fill), FFrame(frame), FDesignFrame(frameWidth)
{
    // An opaque fill covers what lies behind it, so Qt can skip erasing the background; a
    // translucent one needs that background drawn first.
    setAttribute(Qt::WA_OpaquePaintEvent, fill.alpha() == 255);
}

void TBox::SetFill(const QColor& color)
{
    if (FFill == color)
        return;
    FFill = color;
    update();
}

void TBox::SetFrame(const QColor& color)
{
    if (FFrame == color)
        return;
    FFrame = color;
    update();
}

void TBox::SetScale(double s)
{
    FScale = s;
    update();
}

void TBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect all = rect();
    // The frame is the whole rectangle in FFrame with the fill painted over its inside. A design
    // frame of 2 at 1.5 is 3 pixels, leaving 94 x 34 of a 100 x 40 box for the fill.
    const int frame = Scaled(FDesignFrame, FScale);
    if (frame > 0) {
        painter.fillRect(all, FFrame);
        painter.fillRect(all.adjusted(frame, frame, -frame, -frame), FFill);
    } else {
        painter.fillRect(all, FFill);
    }
}

QLabel* Text(QWidget* parent, const QString& text, int px, bool bold, QColor color)
{
    auto* label = new QLabel(text, parent);
    // Keeps QLabel from interpreting text that looks like markup as rich text.
    label->setTextFormat(Qt::PlainText);
    SetDesignFont(label, px, bold);
    SetTextColor(label, color);
    return label;
}

void SetTextColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

QBoxLayout* VBox(QWidget* parent, int margin, int spacing)
{
    auto* layout = new QVBoxLayout(parent);
    SetDesignMargins(layout, margin, margin, margin, margin);
    SetDesignSpacing(layout, spacing);
    return layout;
}

QBoxLayout* HBox(QWidget* parent, int margin, int spacing)
{
    auto* layout = new QHBoxLayout(parent);
    SetDesignMargins(layout, margin, margin, margin, margin);
    SetDesignSpacing(layout, spacing);
    return layout;
}

QBoxLayout* NestedHBox(QBoxLayout* into, int spacing)
{
    // Created without a parent: addLayout takes ownership and makes it a child of into, which is
    // how ApplyScale reaches it.
    auto* layout = new QHBoxLayout;
    into->addLayout(layout);
    SetDesignMargins(layout, 0, 0, 0, 0);
    SetDesignSpacing(layout, spacing);
    return layout;
}

QBoxLayout* NestedVBox(QBoxLayout* into, int spacing)
{
    auto* layout = new QVBoxLayout;
    into->addLayout(layout);
    SetDesignMargins(layout, 0, 0, 0, 0);
    SetDesignSpacing(layout, spacing);
    return layout;
}

} // namespace Terminal
