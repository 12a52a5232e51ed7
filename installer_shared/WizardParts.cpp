/*
 * Builds the controls that wizard pages are made of and fits them to their texts. Every builder
 * creates its controls through Docked, which gives them a Qt parent that owns them, so the
 * returned pointers are only for further setup. ReserveHeight and FitToCaption measure with the
 * control's current font, so they need the final font and translated texts, not the markup the
 * builders put in.
 */
#include "installer_shared/WizardParts.h"

#include "fluent_kit/QFX.Button.h"
#include "fluent_kit/QFX.IconView.h"
#include "fluent_kit/QFX.Layouts.h"
#include "fluent_kit/QFX.TextBox.h"
#include "fluent_kit/QFX.ThemeManager.h"

#include <QFontMetrics>

#include <algorithm>

namespace WizardParts {

// One pass from left to right, and the inserted value is not scanned again: "Copy %s to %S" with
// the value "A%s" gives "Copy A%s to A%s". A lone or final "%" is copied as it is, and "%%s" gives
// "%" followed by the value.
QString FormatText(const QString& text, const QString& value)
{
    QString result;
    result.reserve(text.size() + value.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'%' && i + 1 < text.size() && (text[i + 1] == u's' || text[i + 1] == u'S')) {
            result += value;
            ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}

QString MainUi(const char* key)
{
    return QStringLiteral("[[mainui@%1]]").arg(QLatin1String(key));
}

FXTextBox* Paragraph(QWidget* parent, const char* name, const QString& text, int topMargin)
{
    auto* box = Docked<FXTextBox>(parent, QLatin1String(name), FXAlign::Top);
    box->SetWordWrap(true);
    box->SetLayoutVertical(TLayout::Beginning);
    box->SetMarginsFill(Sides(4, topMargin, 4, 0));
    box->SetText(text);
    return box;
}

// Each glyph gets a view of its own that fills the holder, which is what lays them over each
// other, the later ones on top. The holder comes back undocked, so the caller sets its alignment.
FXLayout* GlyphIcon(QWidget* parent, const QString& name, std::initializer_list<char32_t> glyphs, int size)
{
    auto* holder = Docked<FXLayout>(parent, name, FXAlign::None, size, size);
    int layer = 0;
    for (char32_t glyph : glyphs) {
        auto* view = Docked<FXIconView>(holder, QStringLiteral("%1_Glyph%2").arg(holder->objectName()).arg(++layer),
                                        FXAlign::Client);
        view->SetGlyph(glyph);
        view->SetUseAccentColor(true);
    }
    return holder;
}

FXLayout* BigGlyph(QWidget* page, const QString& name, char32_t glyph, int topMargin)
{
    FXLayout* holder = GlyphIcon(page, name, {glyph}, 60);
    holder->SetAlign(FXAlign::Top);
    holder->SetMarginsFill(Sides(0, topMargin, 0, 0));
    // The holder is 60 high, but the glyph's own size is set separately on the view inside it.
    for (FXIconView* view : holder->findChildren<FXIconView*>())
        view->SetIconSize(60);
    return holder;
}

FXLayout* PageHeader(FXLayout* page, std::initializer_list<char32_t> glyphs, const char* titleKey, qreal pointSize,
                     int height)
{
    const QString name = page->objectName() + QLatin1String("_Header");
    auto* row = Docked<FXLayout>(page, name, FXAlign::Top, 0, height);
    auto* glyph = GlyphIcon(row, name + QLatin1String("_Icon"), glyphs, 36);
    glyph->SetAlign(FXAlign::Left);
    // Splits the spare height evenly around the 36-pixel icon: a row of 48 leaves 6 above and 6
    // below. A row lower than 36 would make these margins negative.
    glyph->SetMarginsFill(Sides(2, (height - 36) / 2, 12, (height - 36) / 2));
    auto* title = Docked<FXTextBox>(row, name + QLatin1String("_Title"), FXAlign::Client);
    title->setFont(FXThemeManager::Font(QStringLiteral("Segoe UI Semibold"), pointSize));
    title->SetWordWrap(true);
    title->SetText(MainUi(titleKey));
    return row;
}

FXLayout* StageRow(QWidget* page, const QString& prefix, int count, int labelWidth, int minHeight, qreal pointSize,
                   QList<FXTextBox*>& labels)
{
    const QFont font = FXThemeManager::Font(QStringLiteral("Segoe UI"), pointSize);
    // Measures two real lines in the chosen font, since line height varies with font and screen.
    // If they take 30 pixels, the row needs 34, and a minHeight of 40 still wins.
    const int twoLines = QFontMetrics(font).boundingRect(QRect(0, 0, labelWidth, 1000), 0, QStringLiteral("A\nA")).height();
    const int height = std::max(minHeight, twoLines + 4);
    auto* row = Docked<FXLayout>(page, prefix + QLatin1String("Stages"), FXAlign::Top, 0, height);
    FXColorSets divider;
    divider.Enabled = true;
    divider.LightBackGround = 0xC8C8C8;
    divider.DarkBackGround = 0x505050;
    for (int i = 0; i < count; ++i) {
        // There is no divider before the first label, so three labels get Divider1 and Divider2.
        if (i > 0) {
            auto* line = Docked<FXLayout>(row, prefix + QStringLiteral("Divider%1").arg(i), FXAlign::Left, 1, 0);
            line->SetCustomColors(divider);
            line->SetKeepSolid(true);
        }
        auto* label = Docked<FXTextBox>(row, prefix + QStringLiteral("Stage%1").arg(i + 1), FXAlign::Left, labelWidth, height);
        label->SetAutoSize(false);
        label->setFont(font);
        label->SetLayoutHorizontal(TLayout::Center);
        label->SetWordWrap(true);
        label->SetText(QStringLiteral("[[mainui@installing_s%1]]").arg(i + 1));
        // Labels are appended in step order; entries already in the caller's list stay in front of
        // them.
        labels << label;
    }
    return row;
}

// The texts are wrapped with the label's own flags, so word wrap must be set before this call. The
// 100000 only gives the wrapped text room to grow downwards.
void ReserveHeight(FXTextBox* status, int width, const QStringList& texts)
{
    const QFontMetrics metrics(status->font());
    int tallest = 0;
    for (const QString& text : texts)
        tallest = std::max(tallest, metrics.boundingRect(QRect(0, 0, width, 100000), status->TextFlags(), text).height());
    // Adds what the label needs around its text: with a tallest text of 48 and a label 24 high
    // whose content is 20, the minimum is 52.
    status->setMinimumHeight(tallest + status->height() - status->ContentRect().height());
}

FXButton* NavButton(QWidget* parent, const char* name, FXAlign align, int width, const QString& text, char32_t glyph)
{
    auto* b = Docked<FXButton>(parent, QLatin1String(name), align, width, 35);
    // FitToCaption reads this minimum back as the narrowest width it may choose.
    b->setMinimumWidth(width);
    b->SetText(text);
    b->SetImage(FXIconSelect::Glyph(glyph));
    // One line beside the icon: a wrapping caption measured to its exact
    // width may break where it has room.
    b->SetWordWrap(false);
    return b;
}

void FitToCaption(FXButton* button, const QStringList& captions)
{
    int widest = 0;
    for (const QString& caption : captions.isEmpty() ? QStringList{button->Text()} : captions)
        widest = std::max(widest, FXTextWidth(button->font(), caption));
    // Everything beside the caption (edge, padding, arrow) keeps its size.
    // The icon is 5 pixels from the text, and the pair is centred as if it
    // were not: 5 more keep the far end of the text inside the caption.
    const int frame = button->width() - button->CaptionRect().width();
    const int icon = button->Image().Enabled() ? button->IconRect().width() + 10 : 0;
    // With a button 120 wide, a caption area of 100, an icon of 16 and a widest text of 90, this
    // is 20 + 26 + 90 = 136. The floor is the minimum width, not the current one, so a later call
    // with shorter captions can narrow the button again.
    button->resize(std::max(button->minimumWidth(), frame + icon + widest), button->height());
}

} // namespace WizardParts
