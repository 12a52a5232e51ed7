#pragma once
// What the caption tests of both wizards share: the looks they run in (every
// language of a program's own translation package, light and dark), waiting
// until a wizard has come to rest, and looking at a window: measuring its
// captions and saving its picture.

#include "components/QFX.Animation.h"
#include "fluent_kit/QFX.Checkbox.h"
#include "fluent_kit/QFX.Progress.h"
#include "localization/Tav.Languages.AppLocalizations.h"
#include "localization/Tav.Languages.h"
#include "platform/Resources.h"
#include "support/CaptionFit.h"
#include "support/WindowDriving.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace TestSupport {

struct CaptionLook {
    TLanguageISO639 Language;
    bool Dark;
    QString Name() const { return LanguageCodeText(Language) + (Dark ? "_dark" : "_light"); }
};

// Every language the package of program holds, each light and dark; none
// when the package cannot be read, which gtest reports as a test of its own.
inline std::vector<CaptionLook> EveryLook(const QString& program)
{
    std::vector<CaptionLook> looks;
    const std::optional<QByteArray> package = Platform::ResourceFile(program).readAll("LOCALIZATIONS");
    if (!package)
        return looks;
    for (TLanguageISO639 language : TLanguageManagerZipReader(*package).GetLanguages())
        for (bool dark : {false, true})
            looks.push_back({language, dark});
    return looks;
}

inline std::string LookName(const testing::TestParamInfo<CaptionLook>& info)
{
    return info.param.Name().toStdString();
}

// Until the page has slid in and the progress bars and check marks have
// drawn their last step.
inline void SettleWizard(const QWidget* form)
{
    ASSERT_TRUE(WaitFor([form] {
        if (form->findChild<FXIntAnim*>("PanelAnimate")->Running())
            return false;
        for (const FXProgress* bar : form->findChildren<FXProgress*>())
            if (bar->Glide().Running())
                return false;
        for (const FXCheckBox* box : form->findChildren<FXCheckBox*>())
            if (box->AnimationRunning())
                return false;
        return true;
    }));
}

// Measures every caption of window and saves its picture as file.
inline void LookAt(QWidget* window, const QString& file)
{
    const QList<CaptionProblem> problems = CaptionProblems(window);
    EXPECT_TRUE(problems.isEmpty()) << qPrintable(file) << Describe(problems);
    EXPECT_TRUE(window->grab().save(file)) << qPrintable(file);
}

} // namespace TestSupport
