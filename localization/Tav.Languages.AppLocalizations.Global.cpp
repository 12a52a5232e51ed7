/*
 * Holds the process's one language manager and puts its texts into code and windows.
 * ChooseStartupLanguage opens the package, picks a language and hands the reader to
 * CreateLanguageManager. After that LanguageString asks the shared manager directly, while
 * TranslateForm passes it to TranslateComponent, which walks an object tree and swaps markup for
 * text. Before a manager exists, lookups return markup and the translation pass does nothing.
 */
#include "localization/Tav.Languages.AppLocalizations.Global.h"

#include "util/Tav.CommandLine.h"

#include <QLocale>
#include <QMetaProperty>
#include <QPointer>

#include <algorithm>
#include <cstring>

std::unique_ptr<TLanguageManagerClass> LanguageManager;
QList<TLanguageISO639> AvailableLanguages;
TLanguageISO639 CurrentLanguage = ISO_xx;

namespace {

// Published text properties with a setter, ordered by name.
QList<QMetaProperty> TextProperties(const QMetaObject* meta)
{
    QList<QMetaProperty> properties;
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (property.metaType().id() == QMetaType::QString && property.isWritable())
            properties.append(property);
    }
    std::sort(properties.begin(), properties.end(),
        [](const QMetaProperty& a, const QMetaProperty& b) { return std::strcmp(a.name(), b.name()) < 0; });
    return properties;
}

} // namespace

void CreateLanguageManager(TLanguageISO639 language, TLanguageISO639 fallback,
    std::unique_ptr<TLanguageManagerReader> reader)
{
    LanguageManager.reset();
    // A fallback equal to language would search the same pages twice, so English with English as
    // fallback gets the plain manager.
    if (fallback != language && fallback != ISO_xx)
        LanguageManager = std::make_unique<TLanguageManagerWithFallback>(language, fallback);
    else
        LanguageManager = std::make_unique<TLanguageManager>(language);
    LanguageManager->SetReader(std::move(reader));
    // Qt and the control kit take the language of the texts from the default
    // locale: one Han character is drawn differently in Chinese and in
    // Japanese, so the fonts follow the language the windows speak.
    QLocale::setDefault(QLocale(LanguageCodeText(language)));
}

QString LanguageString(const QString& key, const QString& page)
{
    if (!LanguageManager)
        return QStringLiteral("[[") + page + u'@' + key + QStringLiteral("]]");
    return LanguageManager->S(key, page);
}

void TranslateComponent(QObject* component, TLanguageManagerClass* manager, TTranslateOptions options)
{
    if (!component || !manager)
        return;
    for (const QMetaProperty& property : TextProperties(component->metaObject())) {
        QString text = property.read(component).toString();
        // False means the text was not markup; the setter is then not called and its side effects
        // do not run.
        if (manager->ParseStrInplace(text))
            property.write(component, text);
    }
    if (!options.testFlag(TTranslateOption::Recursive))
        return;
    // A setter may create or delete children; walk the list as it was.
    QList<QPointer<QObject>> children;
    // Taken after this object's own setters ran, so children they created are included. A child
    // deleted later leaves a null pointer, which the check at the top of the recursive call skips.
    for (QObject* child : component->children())
        children.append(child);
    for (const QPointer<QObject>& child : children)
        TranslateComponent(child, manager, options);
}

void TranslateForm(QObject* form, TTranslateOptions options)
{
    TranslateComponent(form, LanguageManager.get(), options);
}

TLanguageISO639 PickStartupLanguage(const QList<TLanguageISO639>& available, TLanguageISO639 systemLanguage,
    const std::optional<QString>& languageSwitch)
{
    TLanguageISO639 language = available.contains(systemLanguage) ? systemLanguage : DefaultLanguage;
    if (languageSwitch) {
        const TLanguageISO639 wanted = LanguageFromText(*languageSwitch);
        // With en and de available and a French system, the choice starts as DefaultLanguage; the
        // switch "de" turns it into German, while "fr" or "DE" leaves it as it was.
        if (available.contains(wanted))
            language = wanted;
    }
    return language;
}

void ChooseStartupLanguage()
{
    auto reader = std::make_unique<TLanguageManagerResourceReader>(QStringLiteral("localizations"));
    // Must come before the reader is moved into the manager below.
    AvailableLanguages = reader->GetLanguages();
    const std::optional<QString> languageSwitch =
        HasSwitch(QStringLiteral("language")) ? std::optional(SwitchValue(QStringLiteral("language"))) : std::nullopt;
    CurrentLanguage = PickStartupLanguage(AvailableLanguages, SystemLanguage(), languageSwitch);
    CreateLanguageManager(CurrentLanguage, DefaultLanguage, std::move(reader));
}
