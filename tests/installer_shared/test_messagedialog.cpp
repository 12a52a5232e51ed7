/*
 * Loads the German captions from the packed translations, shows message dialogs, and compares the
 * returned modal result with the button a helper pressed by its caption. The language manager and
 * the default button labels are shared by the whole program, so both are put back at the end.
 */
#include "installer_shared/InstallerShared.h"

#include "fluent_kit/QFX.Button.h"
#include "fluent_kit/QFX.Dialogs.h"
#include "fluent_kit/QFX.Forms.h"
#include "localization/Tav.Languages.AppLocalizations.Global.h"
#include "support/QtPrinters.h"
#include "support/WindowDriving.h"

#include <QApplication>
#include <QFile>

#include <gtest/gtest.h>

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
        // The helper must exist before the dialog call, which does not return until a button is
        // pressed.
        TestSupport::DialogAnswer answer(QString::fromUtf8(c.press));
        EXPECT_EQ(ShowMessageDialog("Installed version is newer", "Continue anyways?", c.buttons), c.result) << c.press;
        EXPECT_TRUE(answer.answered()) << c.press;
    }
    // The checks since the labels changed are EXPECTs, which do not return, so a failed one still
    // reaches this clean-up.
    DefaultButtonLabels() = before;
    LanguageManager.reset();
}
