#include "game/Engine32.h"

#include "game/GameWindow.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPixmap>

#include <cmath>

namespace {

// Nearest integer, ties to the even one (the default rounding mode).
int Nearest(double value)
{
    return int(std::nearbyint(value));
}

} // namespace

TMonitorPlacement PlaceMonitor(int cw, int ch, int outerWidth)
{
    int w = 0;
    int h = 0;
    if (ch < cw) {
        h = ch;
        w = Nearest(ch * 1.2);
    } else {
        w = outerWidth;
        h = Nearest(w * 0.8);
    }
    TMonitorPlacement placement;
    placement.Image = QRect(cw / 2 - w / 2, ch / 2 - h / 2, w, h);
    // Centred horizontally; vertically placed as if it were h div 12 taller,
    // which leaves the larger margin below, where the housing has its base.
    const int termW = w - w / 8;
    placement.Terminal = QRect(cw / 2 - termW / 2, ch / 2 - (h - h / 6) / 2, termW, h - h / 6 - h / 12);
    return placement;
}

TEngine::TEngine(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setWindowTitle(QStringLiteral("Reactorium 1986"));
    setAttribute(Qt::WA_StyledBackground, true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);
    setAutoFillBackground(true);
    resize(1063, 650);

    FImage1 = new QLabel(this);
    FImage1->setScaledContents(true);
    FImage1->setPixmap(QPixmap(QStringLiteral(":/game/images/monitor.png")));

    FWindow = new TWindow(this);
    PositionWindow();
    FWindow->show();
}

void TEngine::PositionWindow()
{
    // A frameless window's outer width is its client width.
    const TMonitorPlacement placement = PlaceMonitor(width(), height(), frameGeometry().width());
    FImage1->setGeometry(placement.Image);
    FWindow->setGeometry(placement.Terminal);
}

void TEngine::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    PositionWindow();
}

void TEngine::closeEvent(QCloseEvent* event)
{
    // The terminal stops its timers and the camera feed before the program ends.
    if (FWindow->CloseQuery())
        event->accept();
    else
        event->ignore();
}
