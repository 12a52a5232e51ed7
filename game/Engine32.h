#pragma once
// The game's host window: black, borderless, showing a monitor housing with
// the terminal inside its glass.

#include <QRect>
#include <QWidget>

class QLabel;
class TWindow;

// Where the monitor picture and the terminal go in a host client area of
// clientWidth x clientHeight (outerWidth is the host's width with its frame).
struct TMonitorPlacement {
    QRect Image;
    QRect Terminal;
};
TMonitorPlacement PlaceMonitor(int clientWidth, int clientHeight, int outerWidth);

class TEngine : public QWidget {
    Q_OBJECT
public:
    explicit TEngine(QWidget* parent = nullptr);

    // Lays out Image1 and Window inside the client area.
    void PositionWindow();

    TWindow* Window() const { return FWindow; }
    QLabel* Image1() const { return FImage1; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* FImage1 = nullptr;
    TWindow* FWindow = nullptr;
};
