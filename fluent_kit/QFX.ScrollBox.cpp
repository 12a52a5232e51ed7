/*
 * Scrolls a themed layout vertically inside a QScrollArea. FitContents sets the size of the
 * contents itself, and runs when the box is resized, its padding changes or the contents receive a
 * layout request.
 */
#include "fluent_kit/QFX.ScrollBox.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>

FXScrollBox::FXScrollBox(QWidget* parent)
    : FXCustomControl(parent)
{
    FScroller = new QScrollArea(this);
    FScroller->setFrameShape(QFrame::NoFrame);
    FScroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FScroller->setWidgetResizable(false);
    FScroller->viewport()->setAutoFillBackground(false);
    FContents = new FXLayout;
    // The scroll area takes ownership of the contents here, which is why they are created without
    // a parent.
    FScroller->setWidget(FContents);
    FContents->installEventFilter(this);
    resize(300, 200);
    UpdateColors();
}

void FXScrollBox::UpdateColors()
{
    FXStyleScrollBars(FScroller);
}

void FXScrollBox::PaddingChanged()
{
    FScroller->setGeometry(ContentRect());
    FitContents();
}

void FXScrollBox::resizeEvent(QResizeEvent* event)
{
    FXCustomControl::resizeEvent(event);
    FScroller->setGeometry(ContentRect());
    FitContents();
}

// The contents are as wide as the view and as high as their lowest child
// (at least the view's height), so docked groups stack and scroll.
void FXScrollBox::FitContents()
{
    // Stops a layout request that arrives during the pass from starting another one inside it.
    if (FFitting)
        return;
    FFitting = true;
    const int width = FScroller->viewport()->width();
    // The new width has to be in place before the children are docked, as they align to the
    // content rectangle.
    FContents->resize(width, FContents->height());
    FXAlignChildren(FContents, FContents->ContentRect());
    int bottom = 0;
    for (QObject* child : FContents->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget || widget->isHidden())
            continue;
        int extra = 0;
        if (auto* control = qobject_cast<FXCustomControl*>(widget)) {
            // A Client child fills the space it is given, so counting it would keep the contents
            // from shrinking.
            if (control->Align() == FXAlign::Client)
                continue;
            extra = control->MarginsFill().EffectiveBottom();
        }
        // QRect's bottom is the last row inside, hence the + 1: a child at 100 with height 50 and
        // margin 8 reaches 158.
        bottom = qMax(bottom, widget->geometry().bottom() + 1 + extra);
    }
    bottom += FContents->PaddingFill().EffectiveBottom();
    FContents->resize(width, qMax(bottom, FScroller->viewport()->height()));
    FFitting = false;
}

bool FXScrollBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FContents && event->type() == QEvent::LayoutRequest) {
        FitContents();
        return true;
    }
    return FXCustomControl::eventFilter(watched, event);
}
