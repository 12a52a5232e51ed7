#pragma once
// The launcher: decides the debug mode, makes the program's folder current and
// starts the game with a display mode and three options. Without the switch
// "config" it starts at once with its defaults and is never seen.

#include <QMargins>
#include <QRect>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class TEngine;

// The windowed mode: a client area of 1000 x 900, which the player cannot
// make smaller. On a screen whose available area cannot hold that together
// with the window frame, both shrink alike (the 10:9 aspect kept) until the
// frame fits. Client is where the client area goes, centred in available.
struct TWindowedPlacement {
    QSize Minimum;
    QRect Client;
};
TWindowedPlacement PlaceWindowed(const QRect& available, const QMargins& frame);

class TConfig : public QWidget {
    Q_OBJECT
public:
    // Runs the creation steps on the program's arguments. Without "--config"
    // the start action is queued at once, so it runs as soon as the event
    // loop does and the dialog is never shown.
    explicit TConfig(QWidget* parent = nullptr);

    // The start action ("Inițializare"): creates the host and the terminal,
    // applies the settings, shows the game and hides the launcher.
    void Start();

    TEngine* Engine() const { return FEngine; }
    bool StartsImmediately() const { return FStartsImmediately; }

    QCheckBox* CheckBox1() const { return FCheckBox1; }
    QCheckBox* CheckBox2() const { return FCheckBox2; }
    QCheckBox* CheckBox3() const { return FCheckBox3; }
    QComboBox* ComboBox1() const { return FComboBox1; }
    QLabel* Label2() const { return FLabel2; }

private:
    void BuildDialog();
    void ApplyDisplayMode();

    QLabel* FLabel2 = nullptr;
    QCheckBox* FCheckBox1 = nullptr;
    QCheckBox* FCheckBox2 = nullptr;
    QCheckBox* FCheckBox3 = nullptr;
    QComboBox* FComboBox1 = nullptr;
    QPushButton* FButton1 = nullptr;
    QPushButton* FButton2 = nullptr;
    TEngine* FEngine = nullptr;
    bool FStartsImmediately = false;
};
