// A stand-in window until the wizard (TFormMain) is built: it shows the
// welcome text and runs the install through the engine's timer drive, so the
// window path of the installer works end to end meanwhile.
#include "setup/SetupWizard.h"

#include "installer_shared/InstallerShared.h"
#include "localization/Tav.Languages.AppLocalizations.Global.h"
#include "setup/InstallEngine.h"
#include "setup/InstallerConfig.h"
#include "setup/SetupMain.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace Setup {

namespace {

QString mainui(const char* key)
{
    return LanguageString(QLatin1String(key), QStringLiteral("mainui"));
}

// The widget is also the sink that FDrive reports to. startInstall starts FTimer, each timeout
// calls FDrive.Tick(), and the drive's reports come back through the three Install overrides,
// which change the label, the bar and the button.
class TPlaceholderWizard : public QWidget, public TInstallProgressSink {
public:
    TPlaceholderWizard()
        : FDrive(this)
    {
        setWindowTitle(mainui("caption").arg(AppName) + CaptionSuffix);
        resize(734, 436);
        auto* layout = new QVBoxLayout(this);
        FTitle = new QLabel(mainui("welcome_title").replace(QLatin1String("%S"), AppName), this);
        FProgress = new QProgressBar(this);
        FProgress->setRange(0, 100);
        FInstall = new QPushButton(mainui("btn_install"), this);
        layout->addWidget(FTitle);
        layout->addWidget(FProgress);
        layout->addStretch();
        layout->addWidget(FInstall);
        FTimer.setInterval(500);
        connect(&FTimer, &QTimer::timeout, this, [this] { FDrive.Tick(); });
        connect(FInstall, &QPushButton::clicked, this, &TPlaceholderWizard::startInstall);
    }

    void startInstall()
    {
        // Disabled while the install runs, so that a second click cannot reset the drive in the
        // middle. The reset comes before the timer starts, and the first tick follows 500 ms
        // later.
        FInstall->setEnabled(false);
        CurrentPage = 7;
        FDrive.Reset();
        FTimer.start();
    }

    void InstallWaiting() override { FTitle->setText(mainui("installing_waitingforexit")); }
    void InstallProgress(int percent) override
    {
        FTitle->setText(mainui("installing_title"));
        FProgress->setValue(percent);
    }
    void InstallFinished() override
    {
        FTimer.stop();
        // An empty InstallError means success and gives page 8; with a text in it the page is 9.
        CurrentPage = InstallError.isEmpty() ? 8 : 9;
        FTitle->setText(InstallError.isEmpty() ? mainui("success_title") : mainui("error_title") + QLatin1String(": ") + InstallError);
        FInstall->setText(mainui("btn_close"));
        FInstall->setEnabled(true);
        // The button changes its job here from install to close. Without the disconnect a click
        // would still run startInstall besides ending the program.
        disconnect(FInstall, nullptr, this, nullptr);
        connect(FInstall, &QPushButton::clicked, this, [] { ExitProcedure(InstallExitCode(), AutoDelete); });
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // A close that comes before the program is ending is ignored and turned into
        // ExitProcedure. Once ProgramClosing() holds, the event goes through to QWidget, so that
        // ending the program does not start a second exit.
        if (!ProgramClosing()) {
            event->ignore();
            ExitProcedure(InstallExitCode(), AutoDelete);
            return;
        }
        QWidget::closeEvent(event);
    }

private:
    TInstallDrive FDrive;
    QTimer FTimer;
    QLabel* FTitle = nullptr;
    QProgressBar* FProgress = nullptr;
    QPushButton* FInstall = nullptr;
};

} // namespace

void ShowWizard()
{
    auto* window = new TPlaceholderWizard();
    window->setAttribute(Qt::WA_DeleteOnClose);
    SetMainWindow(window);
    CurrentPage = StartPage;
    window->show();
    if (StartPage == 7)
        window->startInstall();
}

} // namespace Setup
