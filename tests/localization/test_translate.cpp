/*
 * Checks how texts written as [[page@key]] in the properties of Qt objects are replaced by
 * translations. Small packages are built in memory with Zip and Locbin, and a manager reads them
 * through a ZIP reader. TranslateComponent gets its manager as an argument, while TranslateForm
 * takes the process-wide one, which must be created first and released afterwards. A recording
 * object shows which setters run and in what order; real widgets show how far the recursion
 * reaches.
 */
#include "LocalizationFixtures.h"

#include "localization/Tav.Languages.AppLocalizations.Global.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

using Fixtures::Locbin;
using Fixtures::Zip;

// Records the order in which its text properties are written. Declared out of
// name order on purpose; the read-only and the numeric property must be left alone.
class RecordingComponent : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString zulu READ zulu WRITE setZulu)
    Q_PROPERTY(QString alpha READ alpha WRITE setAlpha)
    Q_PROPERTY(QString fixed READ fixed)
    Q_PROPERTY(int number READ number WRITE setNumber)
    Q_PROPERTY(QByteArray bytes READ bytes WRITE setBytes)

public:
    using QObject::QObject;

    QString zulu() const { return FZulu; }
    // Each setter logs its name, so Writes shows the calls themselves, even one that would store
    // the same text again.
    void setZulu(const QString& value) { FZulu = value, Writes << "zulu"; }
    QString alpha() const { return FAlpha; }
    void setAlpha(const QString& value) { FAlpha = value, Writes << "alpha"; }
    QString fixed() const { return QStringLiteral("[[mainui@btn_next]]"); }
    int number() const { return 7; }
    void setNumber(int) { Writes << "number"; }
    // Holds valid markup, but as a QByteArray: only the property's type keeps it from being
    // translated.
    QByteArray bytes() const { return "[[mainui@btn_next]]"; }
    void setBytes(const QByteArray&) { Writes << "bytes"; }

    // The initial markup is set in the fields directly, so construction leaves Writes empty.
    QString FZulu = QStringLiteral("[[mainui@btn_next]]");
    QString FAlpha = QStringLiteral("[[mainui@caption]]");
    QStringList Writes;
};

namespace {

// Builds an English manager with three keys on the page mainui. missing_key is not among them,
// which the recursion test needs. The caller owns the manager and lends it out with get().
std::unique_ptr<TLanguageManager> Manager()
{
    auto manager = std::make_unique<TLanguageManager>(ISO_en);
    manager->SetReader(std::make_unique<TLanguageManagerZipReader>(Zip({
        {"en/mainui.locbin", Locbin({{"caption", "%s Uninstaller"}, {"btn_next", "Next"}, {"btn_close", "Close"}})},
        {"en.locbin", {}},
    })));
    return manager;
}

} // namespace

TEST(TranslateComponent, WritesTextPropertiesWithASetterInNameOrder)
{
    auto manager = Manager();
    RecordingComponent component;
    // objectName is a writable text property inherited from QObject, so it is translated as well.
    // Its setter does not log, so only the value shows the write.
    component.setObjectName(QStringLiteral("[[mainui@btn_close]]"));
    component.Writes.clear();

    TranslateComponent(&component, manager.get(), {});
    // zulu is declared first, so this order can only come from sorting by name.
    EXPECT_EQ(component.Writes, QStringList({"alpha", "zulu"}));
    EXPECT_EQ(component.alpha(), QStringLiteral("%s Uninstaller"));
    EXPECT_EQ(component.zulu(), QStringLiteral("Next"));
    EXPECT_EQ(component.objectName(), QStringLiteral("Close"));

    // Translated texts are no longer markup: a second pass writes nothing.
    component.Writes.clear();
    TranslateComponent(&component, manager.get(), {});
    EXPECT_TRUE(component.Writes.isEmpty());
}

TEST(TranslateComponent, RecursesIntoOwnedObjectsAndChildWidgetsOnlyWhenAsked)
{
    auto manager = Manager();
    QWidget window;
    window.setWindowTitle(QStringLiteral("[[mainui@caption]]"));
    auto* frame = new QFrame(&window);
    // This key has no translation, so the label must keep its markup.
    auto* label = new QLabel(QStringLiteral("[[mainui@missing_key]]"), frame);
    auto* button = new QPushButton(QStringLiteral("[[mainui@btn_next]]"), frame);
    // Markup inside a longer text is not replaced; the whole value has to be one key.
    button->setToolTip(QStringLiteral("Press [[mainui@btn_next]]"));
    // An action is not a widget, so it is reached only because the window owns it.
    auto* action = new QAction(QStringLiteral("[[mainui@btn_close]]"), &window);

    TranslateComponent(&window, manager.get(), {});
    EXPECT_EQ(window.windowTitle(), QStringLiteral("%s Uninstaller"));
    EXPECT_EQ(button->text(), QStringLiteral("[[mainui@btn_next]]")) << "not recursive";

    // The second pass meets translated texts and the label's unresolved markup again, and must
    // leave everything as the first pass left it.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        TranslateComponent(&window, manager.get(), TTranslateOption::Recursive);
        EXPECT_EQ(window.windowTitle(), QStringLiteral("%s Uninstaller"));
        EXPECT_EQ(button->text(), QStringLiteral("Next"));
        EXPECT_EQ(button->toolTip(), QStringLiteral("Press [[mainui@btn_next]]")) << "only whole-text markup";
        EXPECT_EQ(label->text(), QStringLiteral("[[mainui@missing_key]]"));
        EXPECT_EQ(action->text(), QStringLiteral("Close"));
    }
}

TEST(TranslateComponent, AbsentComponentOrManagerDoesNothing)
{
    auto manager = Manager();
    // Passes by returning: there is no object to inspect.
    TranslateComponent(nullptr, manager.get(), TTranslateOption::Recursive);
    QLabel label(QStringLiteral("[[mainui@btn_next]]"));
    TranslateComponent(&label, nullptr, TTranslateOption::Recursive);
    EXPECT_EQ(label.text(), QStringLiteral("[[mainui@btn_next]]"));
}

TEST(TranslateForm, UsesTheProcessWideManager)
{
    // Language and fallback are both English. The manager goes into LanguageManager, where
    // TranslateForm finds it.
    CreateLanguageManager(ISO_en, ISO_en,
        std::make_unique<TLanguageManagerZipReader>(Zip({
            {"en/mainui.locbin", Locbin({{"caption", "%s Uninstaller"}})},
            {"en.locbin", {}},
        })));
    QWidget window;
    window.setWindowTitle(QStringLiteral("[[mainui@caption]]"));
    auto* label = new QLabel(QStringLiteral("[[mainui@caption]]"), &window);
    TranslateForm(&window);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("%s Uninstaller"));
    // The child label is translated although no option was passed, so TranslateForm recurses by
    // itself.
    EXPECT_EQ(label->text(), QStringLiteral("%s Uninstaller"));
    // There is no fixture to clean up here, and a manager left behind would reach later tests in
    // this process.
    LanguageManager.reset();
}

#include "test_translate.moc"
