#pragma once
// Measures the captions a window's kit controls draw against the places they
// draw them in, the way a reader sees them: the text fits its control's text
// area on the lines the control gives it (not elided, not cut at either end,
// not spilling out of a wrapped box), its control and every container up to
// the window hold it, nothing beside it covers it, and a wrapped paragraph
// does not leave a single character alone on its last line.

#include "fluent_kit/QFX.Button.h"
#include "fluent_kit/QFX.SelectControl.h"
#include "fluent_kit/QFX.TextBox.h"

#include <QAbstractScrollArea>
#include <QFontMetrics>
#include <QTextLayout>
#include <QWidget>

#include <optional>

namespace TestSupport {

struct CaptionProblem {
    QString Control; // object names from the window down
    QString Text;
    QString What;
};

// The lines text takes wrapped at width the way QPainter::drawText wraps it.
inline QStringList WrappedLines(const QString& text, const QFont& font, int width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
        line.setLineWidth(width);
    layout.endLayout();
    QStringList lines;
    for (int i = 0; i < layout.lineCount(); ++i)
        lines << text.mid(layout.lineAt(i).textStart(), layout.lineAt(i).textLength());
    return lines;
}

namespace CaptionFitDetail {

// One caption as its control paints it.
struct Caption {
    QString Text;
    QRect Area;    // the rectangle the text is drawn in
    int Flags = 0; // its drawing flags
    QRect Bounds;  // what the text must stay inside, in the control
    QList<QRect> KeepClear; // the control's own icon and arrow
};

inline std::optional<Caption> captionOf(const QWidget* control)
{
    if (const auto* box = qobject_cast<const FXTextBox*>(control)) {
        const QRect area = box->DrawRect().translated(box->DrawOffset());
        return Caption{box->DrawnText(), area, box->TextFlags(), box->rect(), {}};
    }
    if (const auto* button = qobject_cast<const FXButton*>(control)) {
        if (!button->ShowText())
            return std::nullopt;
        const QString text = button->StateEnabled() ? button->StateText() : button->Text();
        return Caption{text, button->TextRect(), button->TextDrawFlags(), button->CaptionRect(),
                       {button->IconRect(), button->IndicatorRect()}};
    }
    if (const auto* select = qobject_cast<const FXSelectControl*>(control)) {
        return Caption{select->Text(), select->TextRect(), select->TextDrawFlags(), select->rect(),
                       {select->IconRect(), select->ImageRect()}};
    }
    return std::nullopt;
}

inline QString pathOf(const QWidget* control, const QWidget* window)
{
    QStringList names;
    for (const QWidget* w = control; w && w != window; w = w->parentWidget())
        names.prepend(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
    return names.join(u'/');
}

// Scrolled contents may be taller than what shows of them: the reader scrolls.
inline bool scrolls(const QWidget* w)
{
    const QWidget* viewport = w->parentWidget();
    return viewport && qobject_cast<const QAbstractScrollArea*>(viewport->parentWidget());
}

inline int lettersIn(QStringView text)
{
    int letters = 0;
    for (char32_t c : text.toUcs4()) {
        if (QChar::isLetterOrNumber(c))
            ++letters;
    }
    return letters;
}

// Whether a paragraph wrapped at width ends on a line holding one letter or digit.
inline bool strandsOneCharacter(const QFont& font, const QString& paragraph, int width)
{
    const QStringList lines = WrappedLines(paragraph, font, width);
    return lines.size() > 1 && lettersIn(lines.last()) == 1;
}

} // namespace CaptionFitDetail

// Every problem of every caption that a shown kit control of window draws.
inline QList<CaptionProblem> CaptionProblems(const QWidget* window)
{
    using namespace CaptionFitDetail;
    QList<CaptionProblem> problems;
    for (const QWidget* control : window->findChildren<const QWidget*>()) {
        if (!control->isVisibleTo(window) || control->size().isEmpty())
            continue;
        const std::optional<Caption> caption = captionOf(control);
        if (!caption || caption->Text.trimmed().isEmpty())
            continue;
        const auto report = [&](const QString& what) {
            problems.append({pathOf(control, window), caption->Text, what});
        };

        // The rectangle the text takes when drawn, wrapped or on one line.
        const QFontMetrics metrics(control->font());
        const QRect drawn = metrics.boundingRect(caption->Area, caption->Flags, caption->Text);
        if (!caption->Area.contains(drawn) || !caption->Bounds.contains(drawn))
            report(QStringLiteral("needs %1x%2 where it has %3x%4")
                       .arg(drawn.width())
                       .arg(drawn.height())
                       .arg(caption->Area.intersected(caption->Bounds).width())
                       .arg(caption->Area.intersected(caption->Bounds).height()));
        for (const QRect& clear : caption->KeepClear) {
            if (clear.isValid() && clear.intersects(drawn))
                report(QStringLiteral("runs into its own icon"));
        }

        // Held by every container up to the window, clear of what is beside it.
        for (const QWidget* w = control; w != window && w->parentWidget(); w = w->parentWidget()) {
            const QWidget* parent = w->parentWidget();
            const QRect inParent(control->mapTo(parent, drawn.topLeft()), drawn.size());
            if (!scrolls(w) && !parent->rect().contains(inParent))
                report(QStringLiteral("is cut off by %1").arg(pathOf(parent, window)));
            for (const QObject* object : parent->children()) {
                const auto* sibling = qobject_cast<const QWidget*>(object);
                if (sibling && sibling != w && sibling->isVisibleTo(window) && !sibling->isWindow()
                    && sibling->geometry().intersects(inParent))
                    report(QStringLiteral("is covered by %1").arg(pathOf(sibling, window)));
            }
            if (scrolls(w))
                break;
        }

        if (caption->Flags & Qt::TextWordWrap) {
            for (const QString& paragraph : QString(caption->Text).remove(u'\r').split(u'\n')) {
                if (strandsOneCharacter(control->font(), paragraph, caption->Area.width()))
                    report(QStringLiteral("leaves one character alone on its last line"));
            }
        }
    }
    return problems;
}

inline std::string Describe(const QList<CaptionProblem>& problems)
{
    QString text;
    for (const CaptionProblem& p : problems)
        text += QStringLiteral("\n  %1 \"%2\" %3").arg(p.Control, p.Text, p.What);
    return text.toStdString();
}

} // namespace TestSupport
