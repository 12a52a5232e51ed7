#include "game/Config32.h"

#include "game/Engine32.h"
#include "game/EngineGlobal.h"
#include "game/GameWindow.h"
#include "game_media/EngineAudio.h"
#include "util/Tav.CommandLine.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace {

const QString Version = QStringLiteral("Versiunea 1.0.0");
const QString Fullscreen = QStringLiteral("Fullscreen");
const QString Windowed = QStringLiteral("Fereastră");

const QSize WindowedSize(1000, 900);
// The frame a window manager puts around a window, until the real one is
// known: a title bar and thin borders.
const QMargins TypicalFrame(4, 40, 4, 4);

} // namespace

TWindowedPlacement PlaceWindowed(const QRect& available, const QMargins& frame)
{
    const int roomW = available.width() - frame.left() - frame.right();
    const int roomH = available.height() - frame.top() - frame.bottom();
    const int w = WindowedSize.width();
    const int h = WindowedSize.height();
    // The largest 10:9 client area up to the design size that fits the room
    // (whole pixels; never below a tenth of the design).
    const int height = std::max(h / 10, std::min({h, roomH, roomW * h / w}));
    const QSize client(height * w / h, height);
    // Centred with its frame, and never above or left of the available area.
    const QSize outer = client.grownBy(frame);
    const QPoint frameTopLeft(available.left() + std::max(0, (available.width() - outer.width()) / 2),
                              available.top() + std::max(0, (available.height() - outer.height()) / 2));
    return {client, QRect(frameTopLeft + QPoint(frame.left(), frame.top()), client)};
}

TConfig::TConfig(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint)
{
    BuildDialog();

    DebugMode = HasGameSwitch(QStringLiteral("debug"));

    // Every asset path of the game is relative and begins with "./Assets".
    if (!QDir::setCurrent(QCoreApplication::applicationDirPath()))
        QMessageBox::critical(this, QCoreApplication::applicationName(), QStringLiteral("I/O error 3"));

    FLabel2->setText(Version);

    if (!HasGameSwitch(QStringLiteral("config"))) {
        FStartsImmediately = true;
        FComboBox1->setCurrentText(Fullscreen);
        QTimer::singleShot(0, this, &TConfig::Start);
    }
}

void TConfig::BuildDialog()
{
    setWindowTitle(QStringLiteral("Reactorium optiuni de configurare"));
    setFixedSize(424, 441);
    QFont font(QStringLiteral("Segoe UI"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(12);
    setFont(font);

    auto* label1 = new QLabel(QStringLiteral("Reactorium"), this);
    QFont big = font;
    big.setPixelSize(27);
    label1->setFont(big);
    label1->setGeometry(24, 16, 376, 36);

    FLabel2 = new QLabel(QStringLiteral("Versiunea X"), this);
    FLabel2->setGeometry(24, 54, 376, 18);

    auto* label3 = new QLabel(QStringLiteral("Configurații"), this);
    QFont bold = font;
    bold.setBold(true);
    label3->setFont(bold);
    label3->setGeometry(24, 96, 376, 18);

    FCheckBox1 = new QCheckBox(QStringLiteral("Fereastra stă deasupra"), this);
    FCheckBox1->setGeometry(24, 124, 376, 22);
    FCheckBox2 = new QCheckBox(QStringLiteral("Efecte vizuale"), this);
    FCheckBox2->setGeometry(24, 150, 376, 22);
    FCheckBox2->setChecked(true);
    FCheckBox3 = new QCheckBox(QStringLiteral("Efecte sonore"), this);
    FCheckBox3->setGeometry(24, 176, 376, 22);
    FCheckBox3->setChecked(true);

    auto* label6 = new QLabel(QStringLiteral("Mod display"), this);
    label6->setGeometry(24, 216, 376, 18);
    FComboBox1 = new QComboBox(this);
    FComboBox1->setEditable(false);
    FComboBox1->addItems({Fullscreen, Windowed});
    FComboBox1->setCurrentText(Fullscreen);
    FComboBox1->setGeometry(24, 238, 200, 26);

    auto* copyright = new QLabel(QStringLiteral("Reactorium 1986\nCopyright (C) Tarvel Software\nToate drepturile rezervate."), this);
    copyright->setGeometry(24, 376, 200, 54);

    FButton2 = new QPushButton(QStringLiteral("Închidere"), this);
    FButton2->setGeometry(320, 398, 90, 30);
    FButton1 = new QPushButton(QStringLiteral("Inițializare"), this);
    FButton1->setGeometry(222, 398, 90, 30);
    FButton1->setDefault(true);

    connect(FButton1, &QPushButton::clicked, this, &TConfig::Start);
    connect(FButton2, &QPushButton::clicked, this, &QWidget::close);
}

void TConfig::Start()
{
    if (FEngine)
        return;
    FEngine = new TEngine;
    FEngine->setAttribute(Qt::WA_DeleteOnClose, false);

    ApplyDisplayMode();
    FEngine->setWindowFlag(Qt::WindowStaysOnTopHint, FCheckBox1->isChecked());
    SoundEnabled = FCheckBox3->isChecked();
    FEngine->Window()->SetVisualEffects(FCheckBox2->isChecked());

    if (FComboBox1->currentText() == Fullscreen)
        FEngine->showFullScreen();
    else
        FEngine->show();
    hide();
    // Initialise runs the first page's reveal, which waits while processing
    // events; the launcher is already hidden by then.
    FEngine->Window()->Initialise();
}

void TConfig::ApplyDisplayMode()
{
    if (FComboBox1->currentText() == Fullscreen) {
        FEngine->setWindowFlag(Qt::FramelessWindowHint, true);
        // Full screen is the window manager's job; without one on X11 the
        // window covers the screen only when it is given the screen's size.
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            FEngine->setGeometry(screen->geometry());
        FEngine->setWindowState(Qt::WindowFullScreen);
        return;
    }
    FEngine->setWindowFlag(Qt::FramelessWindowHint, false);
    FEngine->setWindowState(Qt::WindowNoState);
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        FEngine->setMinimumSize(WindowedSize);
        FEngine->resize(WindowedSize);
        return;
    }
    // The window manager's frame is known only once the window is on screen.
    const QMargins known = FEngine->windowHandle() ? FEngine->windowHandle()->frameMargins() : QMargins();
    const TWindowedPlacement placement = PlaceWindowed(screen->availableGeometry(), known.isNull() ? TypicalFrame : known);
    FEngine->setMinimumSize(placement.Minimum);
    FEngine->setGeometry(placement.Client);
}
