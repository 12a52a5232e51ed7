/*
 * Wraps a frameless QLineEdit in a painted field. The text, read-only flag and hint live in the
 * inner editor, and the accessors pass straight through to it. UpdateColors resolves the colours
 * and pushes them into the editor's palette, while paintEvent draws the field and its bottom line
 * behind it. Focus rests on the editor, so an event filter tells the outer control when to
 * repaint.
 */
#include "fluent_kit/QFX.Edit.h"

#include <QEvent>
#include <QLineEdit>
#include <QPainter>

FXEdit::FXEdit(QWidget* parent)
    : FXCustomControl(parent)
{
    FEditor = new QLineEdit(this);
    FEditor->setFrame(false);
    FEditor->setFont(font());
    FEditor->installEventFilter(this);
    setFocusProxy(FEditor);
    setFocusPolicy(Qt::StrongFocus);
    // textChanged also fires for setText, so OnChange reports changes made by code as well as
    // typing.
    connect(FEditor, &QLineEdit::textChanged, this, &FXEdit::OnChange);
    resize(200, 32);
    UpdateColors();
}

QString FXEdit::Text() const
{
    return FEditor->text();
}

void FXEdit::SetText(const QString& text)
{
    FEditor->setText(text);
}

bool FXEdit::ReadOnly() const
{
    return FEditor->isReadOnly();
}

void FXEdit::SetReadOnly(bool readOnly)
{
    FEditor->setReadOnly(readOnly);
}

QString FXEdit::TextHint() const
{
    return FEditor->placeholderText();
}

void FXEdit::SetTextHint(const QString& hint)
{
    FEditor->setPlaceholderText(hint);
}

void FXEdit::SetCustomColors(const FXColorSets& colors)
{
    FCustomColors = colors;
    UpdateTheme(false);
}

FXColor FXEdit::FieldColor() const
{
    // The field lightens a little under the mouse, like the other kit controls.
    const int change = ThemeManager()->DarkTheme() ? 8 : -4;
    // While the editor has the focus the plain colour stays, whatever the mouse does.
    if (InteractionState() != FXControlState::None && !FEditor->hasFocus())
        return FXChangeColor(FDrawColors.BackGround, change);
    return FDrawColors.BackGround;
}

void FXEdit::UpdateColors()
{
    FDrawColors = FXResolveColors(FCustomColors);
    if (!FCustomColors.Enabled) {
        // The field itself is an interior (focusable) area.
        FDrawColors.BackGround = FDrawColors.BackGroundInterior;
    }
    FOuterColor = FXParentBackground(this, ThemeManager()->SystemColor().BackGround);
    QPalette colors = FEditor->palette();
    // A transparent base lets the field drawn by paintEvent show through the editor.
    colors.setColor(QPalette::Base, Qt::transparent);
    colors.setColor(QPalette::Text, FXToQColor(isEnabled() ? FDrawColors.ForeGround : FXPalette::DisabledGray));
    colors.setColor(QPalette::Highlight, FXToQColor(FDrawColors.Accent));
    colors.setColor(QPalette::HighlightedText, Qt::white);
    QColor hint = FXToQColor(FDrawColors.ForeGround);
    hint.setAlpha(130);
    colors.setColor(QPalette::PlaceholderText, hint);
    FEditor->setPalette(colors);
}

void FXEdit::PaddingChanged()
{
    PlaceEditor();
    update();
}

void FXEdit::PlaceEditor()
{
    // The margins keep the editor off the bottom line: in a 200 x 32 content area it gets 180 x 27
    // at (10, 2), ending above row 30, where the focused line starts.
    FEditor->setGeometry(ContentRect().adjusted(10, 2, -10, -3));
}

void FXEdit::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), FXToQColor(FOuterColor));
    FXPaintField(painter, ContentRect(), FieldColor());
    // The bottom line: the accent, two pixels thick, while editing.
    const bool focused = FEditor->hasFocus();
    const int line = focused ? 2 : 1;
    const QRect content = ContentRect();
    painter.setPen(Qt::NoPen);
    const FXColor border = ThemeManager()->SystemGrayControl().GetColor(ThemeManager()->DarkTheme(), FXControlState::None);
    painter.setBrush(FXToQColor(focused ? FDrawColors.Accent : border));
    // bottom() is the last row inside the rectangle, hence the + 1: with 32 rows the focused line
    // covers rows 30 and 31, the unfocused one row 31.
    painter.drawRect(QRectF(content.left() + 3, content.bottom() + 1 - line, content.width() - 6, line));
}

void FXEdit::resizeEvent(QResizeEvent* event)
{
    FXCustomControl::resizeEvent(event);
    PlaceEditor();
}

void FXEdit::changeEvent(QEvent* event)
{
    FXCustomControl::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        FEditor->setFont(font());
}

bool FXEdit::eventFilter(QObject* watched, QEvent* event)
{
    // The filter only watches; the event still goes on to the editor.
    if (watched == FEditor && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return FXCustomControl::eventFilter(watched, event);
}
