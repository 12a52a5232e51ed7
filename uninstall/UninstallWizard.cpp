// A stand-in window until the wizard (TFormMain) is built: it offers the
// data option, runs the uninstall through the engine's timer drive and
// reports the result, so the window path of the uninstaller works end to end
// meanwhile.
#include "uninstall/UninstallWizard.h"

#include "installer_shared/InstallerShared.h"
#include "localization/Tav.Languages.AppLocalizations.Global.h"
#include "uninstall/UninstallEngine.h"
#include "uninstall/UninstallMain.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace Uninstall {

namespace {

QString mainui(const char* key)
{
    return LanguageString(QLatin1String(key), QStringLiteral("mainui"));
}

class TPlaceholderWizard : public QWidget, public TUninstallProgressSink {
public:
    TPlaceholderWizard()
        : FDrive(this)
    {
        setWindowTitle(mainui("caption").arg(AppName));
        resize(734, 436);
        auto* layout = new QVBoxLayout(this);
        FTitle = new QLabel(mainui("welcome_title").arg(AppName), this);
        FRemoveData = new QCheckBox(mainui("remove_settings_data"), this);
        FRemoveData->setVisible(QFileInfo(AppInfo.AppDataPath).isDir());
        FRemoveData->setChecked(AppInfo.RemoveProgramData);
        FProgress = new QProgressBar(this);
        FProgress->setRange(0, 100);
        FNext = new QPushButton(mainui("btn_uninstall"), this);
        layout->addWidget(FTitle);
        layout->addWidget(FRemoveData);
        layout->addWidget(FProgress);
        layout->addStretch();
        layout->addWidget(FNext);
        FTimer.setInterval(500);
        connect(&FTimer, &QTimer::timeout, this, [this] { FDrive.Tick(); });
        connect(FNext, &QPushButton::clicked, this, &TPlaceholderWizard::startUninstall);
    }

    void startUninstall()
    {
        AppInfo.RemoveProgramData = FRemoveData->isChecked();
        FRemoveData->setEnabled(false);
        FNext->setVisible(false);
        FDrive.Reset();
        FTimer.start();
    }

    void UninstallWaiting() override { FTitle->setText(mainui("installing_waitingforexit")); }
    void UninstallProgress(int percent) override
    {
        FTitle->setText(mainui("installing_title"));
        FProgress->setValue(percent);
    }
    void UninstallFinished() override
    {
        FTimer.stop();
        FTitle->setText(UninstallError.isEmpty() ? mainui("success_title")
                                                 : mainui("error_title").trimmed() + QLatin1String(": ") + UninstallError);
        FNext->setText(mainui("btn_close"));
        FNext->setVisible(true);
        disconnect(FNext, nullptr, this, nullptr);
        connect(FNext, &QPushButton::clicked, this, [] {
            AutoClose = true;
            FinishUninstall();
        });
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (!Finishing())
            FinishUninstall();
        QWidget::closeEvent(event);
    }

private:
    TUninstallDrive FDrive;
    QTimer FTimer;
    QLabel* FTitle = nullptr;
    QCheckBox* FRemoveData = nullptr;
    QProgressBar* FProgress = nullptr;
    QPushButton* FNext = nullptr;
};

} // namespace

void ShowWizard()
{
    auto* window = new TPlaceholderWizard();
    window->setAttribute(Qt::WA_DeleteOnClose);
    SetMainWindow(window);
    window->show();
    if (StartPage == 3)
        window->startUninstall();
}

} // namespace Uninstall
