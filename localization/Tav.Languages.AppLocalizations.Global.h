#pragma once
// The process-wide language manager of the wizards, the lookup all their code
// uses, the translation pass over windows and the start-up language choice.

#include "localization/Tav.Languages.AppLocalizations.h"

#include <QFlags>
#include <QObject>

#include <optional>

// Absent until start-up creates it; freed at process end.
extern std::unique_ptr<TLanguageManagerClass> LanguageManager;
// The package's languages in archive order: the order the language pickers show.
extern QList<TLanguageISO639> AvailableLanguages;
// The language chosen at start-up; ISO_xx before that.
extern TLanguageISO639 CurrentLanguage;

// Replaces LanguageManager: one with a fallback when fallback is a language
// other than language, else a plain one. It takes the reader. language
// becomes the process's default locale.
void CreateLanguageManager(TLanguageISO639 language, TLanguageISO639 fallback,
    std::unique_ptr<TLanguageManagerReader> reader);

// The text of key on page, or the markup "[[page@key]]" when it is missing
// (also when no manager exists yet).
QString LanguageString(const QString& key, const QString& page);

enum class TTranslateOption : quint8 {
    Recursive = 0x1,
};
Q_DECLARE_FLAGS(TTranslateOptions, TTranslateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TTranslateOptions)

// Replaces the markup in every writable QString property of component, in
// the order of the property names; with Recursive, then in every child
// object, in order (child widgets are child objects in Qt). Texts that are
// not exactly one markup are left alone, so a second pass changes nothing.
void TranslateComponent(QObject* component, TLanguageManagerClass* manager, TTranslateOptions options);
// The pass over a window with the process-wide manager.
void TranslateForm(QObject* form, TTranslateOptions options = TTranslateOption::Recursive);

// The start-up language: the system language when the package has it, else
// English; then the value of "--language" (its first two characters, case
// kept) when the package has that language.
TLanguageISO639 PickStartupLanguage(const QList<TLanguageISO639>& available, TLanguageISO639 systemLanguage,
    const std::optional<QString>& languageSwitch);

// Opens the translation package of the running program (resource
// "localizations"), fills AvailableLanguages and CurrentLanguage and creates
// the manager, with English as fallback. Call once the application object
// exists (the switch is read from its arguments) and before any window.
// Throws ELanguageError when the package is missing or unreadable.
void ChooseStartupLanguage();
