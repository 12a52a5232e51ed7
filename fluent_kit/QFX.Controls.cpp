/*
 * Provides the base behaviour of the kit's controls: docking layout, interaction states, text
 * wrapping and shared painting. Setters that affect layout post a LayoutRequest to the container
 * concerned, and its event handler then docks the children inside its content area. Mouse, enter,
 * leave and enable events all feed one state setter, which calls a hook only on a real change.
 * Colours come from a control's own set when that is enabled and otherwise from the theme manager,
 * so they are refreshed on theme, parent and enable changes. The text helpers measure with
 * QTextLayout to avoid stray last characters and broken phrases.
 */
#include "fluent_kit/QFX.Controls.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Posting defers the layout until control returns to the event loop, so a setter never moves
// widgets in the middle of its caller's work. The event must be heap-allocated because the queue
// deletes it. A control without a parent passes null and nothing happens.
void requestRealign(QWidget* container)
{
    if (container)
        QCoreApplication::postEvent(container, new QEvent(QEvent::LayoutRequest));
}

// Counts code points, so a character stored as a surrogate pair counts once. Punctuation and
// spaces are left out: a last line of one letter and a full stop still counts as 1.
int lettersIn(QStringView text)
{
    int letters = 0;
    for (char32_t c : text.toUcs4()) {
        if (QChar::isLetterOrNumber(c))
            ++letters;
    }
    return letters;
}

struct WrappedParagraph {
    int Lines = 0;
    int Widest = 0; // the natural width of its widest line
    // When the last line holds a single letter or digit: the width that
    // moves one more character down to it.
    std::optional<int> Narrower;
};

// One paragraph wrapped at width the way QPainter::drawText wraps it.
WrappedParagraph wrapParagraph(const QFont& font, const QString& paragraph, int width)
{
    QTextLayout layout(paragraph, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    // Each line needs its width before the next one is created, because the width decides where
    // the following line starts. An invalid line means the text is used up.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
        line.setLineWidth(width);
    layout.endLayout();

    WrappedParagraph wrapped;
    wrapped.Lines = layout.lineCount();
    // Rounded up, so that a whole-pixel width taken from this result is never narrower than the
    // text.
    for (int i = 0; i < wrapped.Lines; ++i)
        wrapped.Widest = std::max(wrapped.Widest, int(std::ceil(layout.lineAt(i).naturalTextWidth())));
    // A single line has no line above it to take a character from.
    if (wrapped.Lines < 2)
        return wrapped;
    const QTextLine last = layout.lineAt(wrapped.Lines - 1);
    // Narrower lands just below the natural width of the line before the last. For 180.4 it is 181
    // - 1 = 180, so that line no longer fits and must give up its last piece.
    if (lettersIn(QStringView(paragraph).mid(last.textStart(), last.textLength())) == 1)
        wrapped.Narrower = int(std::ceil(layout.lineAt(wrapped.Lines - 2).naturalTextWidth())) - 1;
    return wrapped;
}

// Works on a copy because remove() edits in place. Dropping carriage returns makes CRLF text split
// like LF text, and an empty text still yields one empty paragraph.
QStringList paragraphsOf(const QString& text)
{
    return QString(text).remove(u'\r').split(u'\n');
}

// Lines and widest line of text wrapped at width.
WrappedParagraph wrapText(const QFont& font, const QString& text, int width)
{
    // Line counts add up over the paragraphs while the width is the maximum. Narrower stays unset
    // here, as FXWrapWidth reads it from the single paragraphs.
    WrappedParagraph whole;
    for (const QString& paragraph : paragraphsOf(text)) {
        const WrappedParagraph wrapped = wrapParagraph(font, paragraph, width);
        whole.Lines += wrapped.Lines;
        whole.Widest = std::max(whole.Widest, wrapped.Widest);
    }
    return whole;
}

// One Han, Hiragana or Katakana character is enough; Hangul does not count.
bool writesWithHan(const QString& text)
{
    for (char32_t c : text.toUcs4()) {
        const QChar::Script script = QChar::script(c);
        if (script == QChar::Script_Han || script == QChar::Script_Hiragana || script == QChar::Script_Katakana)
            return true;
    }
    return false;
}

} // namespace

int FXNearest(double value)
{
    // Under the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives
    // 4.
    return int(std::nearbyint(value));
}

int FXTextWidth(const QFont& font, const QString& text)
{
    // The very wide rectangle prevents wrapping, so only line breaks in the text itself start new
    // lines and the result is the width of the longest one. The height of 1 does not limit the
    // measurement.
    return QFontMetrics(font).boundingRect(QRect(0, 0, QWIDGETSIZE_MAX, 1), Qt::AlignLeft, text).width();
}

// Finds a width at which no paragraph ends in a lone letter or digit, without adding lines. With
// 200 given and a lone last letter, the next try might be 180; if the line count is unchanged and
// the last line now holds more, 180 is returned. The result never exceeds the given width.
int FXWrapWidth(const QFont& font, const QString& text, int width)
{
    const QStringList paragraphs = paragraphsOf(text);
    std::optional<int> fullLines;
    int tried = width;
    // Every try moves at least one character down; real texts settle in one or two.
    for (int attempt = 0; attempt < 8 && tried > 0; ++attempt) {
        int lines = 0;
        std::optional<int> narrower;
        for (const QString& paragraph : paragraphs) {
            const WrappedParagraph wrapped = wrapParagraph(font, paragraph, tried);
            lines += wrapped.Lines;
            // Only the first paragraph with a lone ending sets the next width; others get their
            // turn in later attempts, once that one is settled.
            if (!narrower)
                narrower = wrapped.Narrower;
        }
        // The first attempt runs at the full width and fixes the line count that later attempts
        // have to keep.
        if (!fullLines)
            fullLines = lines;
        // The narrower width costs an extra line, which is worse than the lone character, so the
        // original width stands.
        if (lines != *fullLines)
            return width;
        if (!narrower)
            return tried;
        // An unbreakable run can be wider than the width tried, which would make Narrower no
        // smaller than before. Taking at least one pixel off makes every attempt differ.
        tried = qMin(*narrower, tried - 1);
    }
    // Reached when eight attempts were not enough or the width ran down to zero, and at once for a
    // width that is not positive.
    return width;
}

// The result is meant for display: it may hold extra invisible joiners, so its length and
// positions can differ from those of the text passed in.
QString FXWrapText(const QFont& font, const QString& text, int width)
{
    // A phrase (no sentence punctuation) keeps the runs between its spaces
    // whole: a joiner between every two characters no space parts and one of
    // which is of the CJK blocks (Latin words do not break inside anyway). A
    // joiner also parts a kerned pair of kana, a pixel or so; the lines below
    // are measured with the joiners, so what fits stays fitting.
    const QStringView sentencePunctuation = u"\u3001\u3002\uFF01\uFF0C\uFF0E\uFF1A\uFF1B\uFF1F";
    const bool sentences =
        std::any_of(text.cbegin(), text.cend(), [&](QChar c) { return sentencePunctuation.contains(c); });
    if (sentences || !text.contains(u' ') || !writesWithHan(text))
        return text;
    // Spaces stay free of joiners, since they are the places where the phrase may still break. The
    // high surrogate test keeps a joiner from being put inside a surrogate pair.
    const auto glue = [](QChar a, QChar b) {
        return !a.isSpace() && !b.isSpace() && !a.isHighSurrogate() && (a.unicode() >= 0x2E80 || b.unicode() >= 0x2E80);
    };
    QString phrase;
    for (qsizetype i = 0; i < text.size(); ++i) {
        phrase += text[i];
        if (i + 1 < text.size() && glue(text[i], text[i + 1]))
            phrase += QChar(0x2060);
    }
    const WrappedParagraph free = wrapText(font, text, width);
    const WrappedParagraph kept = wrapText(font, phrase, width);
    // Joiners are kept only if they cost nothing. At width 100, a phrase that needs three lines
    // instead of two, or has an unbreakable run of 112, falls back to the plain text.
    return kept.Lines == free.Lines && kept.Widest <= width ? phrase : text;
}

QRect FXNarrowed(const QRect& rect, int width, TLayout alignment)
{
    // A rectangle already as narrow as requested is returned unchanged; this function never
    // widens.
    const int spare = rect.width() - width;
    if (spare <= 0)
        return rect;
    switch (alignment) {
    case TLayout::Beginning:
        return rect.adjusted(0, 0, -spare, 0);
    case TLayout::Center:
        // An odd remainder goes to the right: with 5 spare pixels the left edge moves in by 2 and
        // the right by 3, so the width comes out exact.
        return rect.adjusted(spare / 2, 0, -(spare - spare / 2), 0);
    case TLayout::Ending:
        return rect.adjusted(spare, 0, 0, 0);
    }
    return rect;
}

FXIconSelect FXIconSelect::Glyph(char32_t codePoint)
{
    return Glyph(QString::fromUcs4(&codePoint, 1));
}

// Glyphs are sized by the height alone, while a picture is stretched to fill the rectangle without
// keeping its proportions. A null picture or another kind draws nothing.
void FXIconSelect::Draw(QPainter& painter, const QRectF& rect, const QColor& color) const
{
    if (Kind == Type::SegoeIcon)
        FXDrawIcon(painter, rect, SelectSegoe, color, int(rect.height()));
    else if (Kind == Type::Image && !Picture.isNull())
        painter.drawPixmap(rect, Picture, QRectF(Picture.rect()));
}

FXCustomControl::FXCustomControl(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_Hover);
    setFont(FXThemeManager::Font(ThemeManager()->FormFont(), 10));
}

void FXCustomControl::SetPaddingFill(const FXSideValues& padding)
{
    FPaddingFill = padding;
    PaddingChanged();
    // Padding shifts this control's own children, so the request goes to itself; margins and
    // alignment affect its place among siblings and go to the parent.
    requestRealign(this);
}

void FXCustomControl::SetMarginsFill(const FXSideValues& margins)
{
    FMarginsFill = margins;
    requestRealign(parentWidget());
}

void FXCustomControl::SetAlign(FXAlign align)
{
    if (FAlign == align)
        return;
    FAlign = align;
    // Also needed when the new value is None, so that the neighbours take up the space given back.
    requestRealign(parentWidget());
}

QRect FXCustomControl::ContentRect() const
{
    return rect().marginsRemoved(FPaddingFill.Margins());
}

void FXCustomControl::UpdateTheme(bool updateChildren)
{
    // Colours are resolved before the repaint is requested and before the children update, as
    // children may take their background from this control.
    UpdateColors();
    update();
    if (updateChildren)
        FXUpdateChildrenTheme(this);
}

void FXCustomControl::SetInteractionState(FXControlState state)
{
    if (FInteractionState == state)
        return;
    // Both states are stored before the hook runs, so an override can compare where the control
    // came from with where it is now.
    FPreviousInteractionState = FInteractionState;
    FInteractionState = state;
    InteractionStateChanged();
}

bool FXCustomControl::event(QEvent* event)
{
    // The base class handles the event first, so the layout below works with the state it leaves
    // behind.
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
        // Hidden children are skipped when docking, so showing or hiding one changes the space
        // left to its siblings.
        if (FAlign != FXAlign::None)
            requestRealign(parentWidget());
        break;
    case QEvent::LayoutRequest:
        FXAlignChildren(this, ContentRect());
        break;
    // Docking from the parent can itself resize a control and so post another request. This
    // settles because setting an unchanged geometry sends no further resize.
    case QEvent::Resize:
        FXAlignChildren(this, ContentRect());
        // A docked control that changed its own size moves its neighbours.
        if (FAlign != FXAlign::None)
            requestRealign(parentWidget());
        break;
    case QEvent::ParentChange:
        // The container behind the control may have another colour.
        UpdateColors();
        update();
        break;
    default:
        break;
    }
    return handled;
}

void FXCustomControl::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    SetInteractionState(FXControlState::Hover);
}

void FXCustomControl::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    SetInteractionState(FXControlState::None);
}

void FXCustomControl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        SetInteractionState(FXControlState::Press);
    // QWidget's own handler marks the press as ignored, so accept() has to come after this call to
    // have an effect.
    QWidget::mousePressEvent(event);
    // A press passed on would reach the window, whose background starts a
    // window drag; without a window manager that drag grabs the mouse and
    // the control would never see its release.
    if (TakesPresses())
        event->accept();
}

void FXCustomControl::mouseReleaseEvent(QMouseEvent* event)
{
    // The widget that took the press also gets the release when the pointer has left it, so the
    // position decides between Hover and None.
    if (event->button() == Qt::LeftButton)
        SetInteractionState(rect().contains(event->position().toPoint()) ? FXControlState::Hover : FXControlState::None);
    QWidget::mouseReleaseEvent(event);
}

void FXCustomControl::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        // A control disabled under the pointer would otherwise keep its Hover or Press look.
        if (!isEnabled())
            SetInteractionState(FXControlState::None);
        UpdateColors();
        update();
    }
    QWidget::changeEvent(event);
}

// Docks children by cutting strips off the free area. In a 200 by 100 area, a Top control 20 high
// with margins of 5 takes 30 rows, and a Left control then gets the remaining 70 in height.
void FXAlignChildren(QWidget* container, const QRect& area)
{
    QList<FXCustomControl*> aligned;
    // Within one alignment, earlier children sit further out. Qt changes the order of this list
    // when a child is raised or lowered, which also changes the docking order.
    for (QObject* child : container->children()) {
        auto* control = qobject_cast<FXCustomControl*>(child);
        // isHidden() is used rather than isVisible(), because children of a container that has not
        // been shown yet are not visible but still need their places.
        if (control && !control->isWindow() && !control->isHidden() && control->Align() != FXAlign::None)
            aligned.append(control);
    }
    QRect free = area;
    auto place = [&](FXAlign which) {
        for (FXCustomControl* control : std::as_const(aligned)) {
            if (control->Align() != which)
                continue;
            const QMargins m = control->MarginsFill().Margins();
            const QRect outer = free;
            QRect box;
            switch (which) {
            case FXAlign::Top:
                // QRect::bottom() is top + height - 1, hence the + 1 and - 1 wherever a strip
                // meets the free area.
                box = QRect(outer.left(), outer.top(), outer.width(), control->height() + m.top() + m.bottom());
                free.setTop(box.bottom() + 1);
                break;
            case FXAlign::Bottom:
                box = QRect(outer.left(), outer.bottom() + 1 - (control->height() + m.top() + m.bottom()),
                            outer.width(), control->height() + m.top() + m.bottom());
                free.setBottom(box.top() - 1);
                break;
            case FXAlign::Left:
                box = QRect(outer.left(), outer.top(), control->width() + m.left() + m.right(), outer.height());
                free.setLeft(box.right() + 1);
                break;
            case FXAlign::Right:
                box = QRect(outer.right() + 1 - (control->width() + m.left() + m.right()), outer.top(),
                            control->width() + m.left() + m.right(), outer.height());
                free.setRight(box.left() - 1);
                break;
            case FXAlign::Client:
                // The free area is not reduced here, so several Client children share the same
                // rectangle and overlap.
                box = outer;
                break;
            case FXAlign::None:
                break;
            }
            const QRect inner = box.marginsRemoved(m);
            // Margins larger than the box would give a negative size, so each side stops at 0.
            control->setGeometry(QRect(inner.topLeft(), QSize(qMax(0, inner.width()), qMax(0, inner.height()))));
        }
    };
    // The order sets who owns the corners: Top and Bottom span the full width, Left and Right fit
    // between them, and Client gets what remains.
    place(FXAlign::Top);
    place(FXAlign::Bottom);
    place(FXAlign::Left);
    place(FXAlign::Right);
    place(FXAlign::Client);
}

FXCompleteColorSet FXResolveColors(const FXCompleteColorSets& custom)
{
    if (custom.Enabled)
        return FXCompleteColorSet(custom, ThemeManager()->DarkTheme());
    return ThemeManager()->SystemColor();
}

// For sets without interior colours: an enabled set uses its background as the interior too, while
// a disabled one yields the system colours with their own interior.
FXCompleteColorSet FXResolveColors(const FXColorSets& custom)
{
    if (custom.Enabled)
        return FXCompleteColorSet(custom, ThemeManager()->DarkTheme());
    return ThemeManager()->SystemColor();
}

FXColor FXParentBackground(const QWidget* control, FXColor fallback)
{
    // The search starts at the parent and includes the enclosing window but stops there, so a
    // dialog does not pick up the colour of the window that owns it.
    for (const QWidget* w = control->parentWidget(); w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (auto* container = dynamic_cast<const IFXContainer*>(w))
            return container->ContainerColor();
    }
    return fallback;
}

void FXDrawIcon(QPainter& painter, const QRectF& rect, const QString& glyphs, const QColor& color, int pixelSize)
{
    if (glyphs.isEmpty() || rect.width() <= 0 || rect.height() <= 0)
        return;
    // Without a positive pixelSize the glyph takes the shorter side, rounded down: 20.7 by 24
    // gives 20. A larger size may spill over the rectangle, which TextDontClip permits.
    const int size = pixelSize > 0 ? pixelSize : int(std::floor(qMin(rect.width(), rect.height())));
    painter.save();
    painter.setFont(ThemeManager()->IconFontAt(size));
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter | Qt::TextDontClip, glyphs);
    painter.restore();
}

void FXPaintField(QPainter& painter, const QRect& field, FXColor fill)
{
    const FXColor border = ThemeManager()->SystemGrayControl().GetColor(ThemeManager()->DarkTheme(), FXControlState::None);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The border moves 140/255, about 55 percent, from the gray toward the fill, so it stays
    // softer than the plain control gray.
    painter.setPen(QPen(FXToQColor(FXBlendColor(border, fill, 140)), 1));
    painter.setBrush(FXToQColor(fill));
    // A one pixel pen is centred on its path. Insetting by half a pixel puts a 100 wide field's
    // outline at 0.5 to 99.5, so the stroke covers whole pixels inside the field.
    painter.drawRoundedRect(QRectF(field).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    painter.restore();
}

void FXStyleScrollBars(QAbstractScrollArea* area)
{
    // The colours are written into the style sheet as fixed text, so this has to be called again
    // after a theme change.
    const FXColor handle = ThemeManager()->SystemGrayControl().GetColor(ThemeManager()->DarkTheme(), FXControlState::None);
    const FXColor hover = ThemeManager()->SystemGrayControl().GetColor(ThemeManager()->DarkTheme(), FXControlState::Hover);
    const QString sheet = QStringLiteral(
                              "QScrollBar:vertical { background: transparent; width: 8px; margin: 2px; }"
                              "QScrollBar:horizontal { background: transparent; height: 8px; margin: 2px; }"
                              "QScrollBar::handle { background: %1; border-radius: 2px; }"
                              "QScrollBar::handle:hover { background: %2; }"
                              "QScrollBar::handle:vertical { min-height: 24px; }"
                              "QScrollBar::handle:horizontal { min-width: 24px; }"
                              "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }"
                              "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }")
                              .arg(FXToQColor(handle).name(), FXToQColor(hover).name());
    area->verticalScrollBar()->setStyleSheet(sheet);
    area->horizontalScrollBar()->setStyleSheet(sheet);
}
