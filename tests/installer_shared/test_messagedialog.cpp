#include "installer_shared/InstallerShared.h"

#include "fluent_kit/QFX.Button.h"
#include "fluent_kit/QFX.Dialogs.h"
#include "fluent_kit/QFX.Forms.h"
#include "localization/Tav.Languages.AppLocalizations.Global.h"
#include "support/QtPrinters.h"

#include <QApplication>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Presses the button with that caption once the dialog shows.
void pressWhenOpen(const QString& caption)
{
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, caption] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* form = qobject_cast<FXForm*>(widget);
            if (!form || !form->isVisible() || form->windowType() != Qt::Dialog)
                continue;
            for (FXButton* button : form->findChildren<FXButton*>()) {
                if (button->Text() == caption) {
                    poll->stop();
                    poll->deleteLater();
                    button->Click();
                    return;
                }
            }
        }
    });
    poll->start();
}

} // namespace

TEST(MessageDialog, ShowsTheKitsDialogWithTranslatedCaptions)
{
    QFile package(QStringLiteral(TAV_BIN_DIR "/../localizations/setup.zip"));
    ASSERT_TRUE(package.open(QIODevice::ReadOnly));
    CreateLanguageManager(ISO_de, ISO_en, std::make_unique<TLanguageManagerZipReader>(package.readAll()));
    const TButtonLabelsArray before = DefaultButtonLabels();
    LoadDialogButtonCaptions();
    EXPECT_EQ(DefaultButtonLabels()[std::size_t(FXMsgButton::Yes)], "Ja");
    EXPECT_EQ(DefaultButtonLabels()[std::size_t(FXMsgButton::Close)], LanguageString("button_close", "DIALOGS"));

    const struct {
        TDialogButtons buttons;
        const char* press;
        int result;
    } cases[] = {
        {TDialogButtons::OK, "OK", TModalResult::OK},
        {TDialogButtons::YesNo, "Ja", TModalResult::Yes},
        {TDialogButtons::YesNo, "Nein", TModalResult::No},
        {TDialogButtons::YesNoCancel, "Abbrechen", TModalResult::Cancel},
    };
    for (const auto& c : cases) {
        pressWhenOpen(QString::fromUtf8(c.press));
        EXPECT_EQ(ShowMessageDialog("Installed version is newer", "Continue anyways?", c.buttons), c.result) << c.press;
    }
    DefaultButtonLabels() = before;
    LanguageManager.reset();
}
