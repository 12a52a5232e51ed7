#pragma once
// Renders widgets offscreen for pixel checks. A never-shown widget grabs
// wrongly, so it is shown first without reaching a screen.

#include <QApplication>
#include <QImage>
#include <QWidget>

inline QImage GrabWidget(QWidget* widget)
{
    widget->setAttribute(Qt::WA_DontShowOnScreen);
    widget->show();
    QApplication::processEvents();
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A black stage for controls that let their parent show through.
class Stage : public QWidget {
public:
    explicit Stage(QSize size, QColor colour = Qt::black)
    {
        resize(size);
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, colour);
        setPalette(p);
    }
};
