#pragma once
// The pieces both wizard windows are assembled from: kit controls docked in
// their parents, paragraphs, glyph icons, page headers and the buttons of the
// navigation rows. Texts passed in are translation markup; the windows
// translate them all at once when they are created.

#include "fluent_kit/QFX.Controls.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>

class FXButton;
class FXLayout;
class FXTextBox;

namespace WizardParts {

inline FXSideValues Sides(int left, int top, int right, int bottom)
{
    FXSideValues values;
    values.Left = left;
    values.Top = top;
    values.Right = right;
    values.Bottom = bottom;
    return values;
}

// A new kit control named name in parent, docked by align; a size of 0 keeps
// the control's own on that side.
template <typename T>
T* Docked(QWidget* parent, const QString& name, FXAlign align, int width = 0, int height = 0)
{
    auto* control = new T(parent);
    control->setObjectName(name);
    if (width > 0 || height > 0)
        control->resize(width > 0 ? width : control->width(), height > 0 ? height : control->height());
    control->SetAlign(align);
    return control;
}

// text with each "%s" (or "%S") replaced by value: the translations write
// their placeholders the way the original format strings did.
QString FormatText(const QString& text, const QString& value);

// "[[mainui@key]]": a text of the windows' own translation page.
QString MainUi(const char* key);

// A word-wrapped paragraph under what is docked above it.
FXTextBox* Paragraph(QWidget* parent, const char* name, const QString& text, int topMargin = 6);

// Glyphs of the icon font laid over each other, in the accent colour.
FXLayout* GlyphIcon(QWidget* parent, const QString& name, std::initializer_list<char32_t> glyphs, int size);

// A 60-pixel glyph centred at the top of a progress page, topMargin below
// what is docked above it.
FXLayout* BigGlyph(QWidget* page, const QString& name, char32_t glyph, int topMargin);

// The header row of a page: its icon and its title, in "Segoe UI Semibold"
// of pointSize, the row height tall.
FXLayout* PageHeader(FXLayout* page, std::initializer_list<char32_t> glyphs, const char* titleKey,
                     qreal pointSize = 14, int height = 48);

// The row of step labels over a progress page's bar: count labels of
// labelWidth, "[[mainui@installing_s1]]" and on, centred, with 1-pixel
// dividers between them. A label takes a second line where its language
// needs one, so the row is at least two lines of pointSize high.
// Named prefix + "Stages", "Stage<i>", "Divider<i>".
FXLayout* StageRow(QWidget* page, const QString& prefix, int count, int labelWidth, int minHeight, qreal pointSize,
                   QList<FXTextBox*>& labels);

// A status line that changes its text while its page runs: as high as the
// tallest of texts wrapped in width, so what is docked under it stays put.
void ReserveHeight(FXTextBox* status, int width, const QStringList& texts);

// A button 35 pixels high with its caption on one line beside its glyph,
// never narrower than width.
FXButton* NavButton(QWidget* parent, const char* name, FXAlign align, int width, const QString& text, char32_t glyph);

// Widens a button made by NavButton as far as the longest of the captions
// it shows needs (its own caption when none are given): some languages need
// more room than the design's width.
void FitToCaption(FXButton* button, const QStringList& captions = {});

} // namespace WizardParts
