/*
 * Shows multi-line text by laying a frameless QPlainTextEdit over a field that the control paints
 * itself. Reading, writing and the read-only flag go straight to the editor. UpdateColors stores
 * the colours paintEvent needs and passes the text and selection colours on through the editor's
 * palette, while PlaceEditor fits the editor into the field after a resize or padding change.
 */
#include "fluent_kit/QFX.Memo.h"

#include <QEvent>
#include <QPainter>
#include <QPlainTextEdit>

FXMemo::FXMemo(QWidget* parent)
    : FXCustomControl(parent)
{
    FEditor = new QPlainTextEdit(this);
    FEditor->setFrameShape(QFrame::NoFrame);
    FEditor->setReadOnly(true);
    FEditor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    FEditor->setFont(font());
    // The viewport stays unfilled so that the field drawn by paintEvent shows through; the
    // transparent Base and Window colours in UpdateColors serve the same end.
    FEditor->viewport()->setAutoFillBackground(false);
    setFocusProxy(FEditor);
    resize(300, 150);
    UpdateColors();
}

QString FXMemo::Text() const
{
    return FEditor->toPlainText();
}

void FXMemo::SetText(const QString& text)
{
    FEditor->setPlainText(text);
}

void FXMemo::Clear()
{
    FEditor->clear();
}

void FXMemo::AddLine(const QString& line)
{
    // Read-only stops the user's typing, not this call. In an empty editor the first line added
    // leaves no blank line above it.
    FEditor->appendPlainText(line);
}

bool FXMemo::ReadOnly() const
{
    return FEditor->isReadOnly();
}

void FXMemo::SetReadOnly(bool readOnly)
{
    FEditor->setReadOnly(readOnly);
}

void FXMemo::SetCustomColors(const FXColorSets& colors)
{
    FCustomColors = colors;
    UpdateTheme(false);
}

void FXMemo::UpdateColors()
{
    FDrawColors = FXResolveColors(FCustomColors);
    if (!FCustomColors.Enabled)
        FDrawColors.BackGround = FDrawColors.BackGroundInterior;
    FOuterColor = FXParentBackground(this, ThemeManager()->SystemColor().BackGround);
    QPalette colors = FEditor->palette();
    colors.setColor(QPalette::Base, Qt::transparent);
    colors.setColor(QPalette::Window, Qt::transparent);
    colors.setColor(QPalette::Text, FXToQColor(isEnabled() ? FDrawColors.ForeGround : FXPalette::DisabledGray));
    colors.setColor(QPalette::Highlight, FXToQColor(FDrawColors.Accent));
    colors.setColor(QPalette::HighlightedText, Qt::white);
    FEditor->setPalette(colors);
    FXStyleScrollBars(FEditor);
}

void FXMemo::PaddingChanged()
{
    PlaceEditor();
    update();
}

void FXMemo::PlaceEditor()
{
    // The insets keep the editor off the field's edge: a content rectangle of 300 by 150 leaves an
    // editor of 292 by 142.
    FEditor->setGeometry(ContentRect().adjusted(6, 4, -2, -4));
}

void FXMemo::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), FXToQColor(FOuterColor));
    FXPaintField(painter, ContentRect(), FDrawColors.BackGround);
}

void FXMemo::resizeEvent(QResizeEvent* event)
{
    FXCustomControl::resizeEvent(event);
    PlaceEditor();
}

void FXMemo::changeEvent(QEvent* event)
{
    FXCustomControl::changeEvent(event);
    // The constructor gave the editor a font of its own, so a later change is handed on here.
    if (event->type() == QEvent::FontChange)
        FEditor->setFont(font());
}
