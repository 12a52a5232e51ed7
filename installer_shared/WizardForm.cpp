/*
 * Provides what the wizard windows share: a picture strip that drags the window, pages that slide
 * in, and a language menu. The subclass must set Panels_Container before it calls SlideIn, since
 * nothing here creates it. SlideIn stores the outgoing page's tag on the animation, and
 * PanelAnimateFinish uses it to hide that page after docking the new one. Choosing a language
 * restarts the program with a new command line.
 */
#include "installer_shared/WizardForm.h"

#include "components/Tav.Visual.Image.h"
#include "fluent_kit/QFX.Button.h"
#include "fluent_kit/QFX.Layouts.h"
#include "fluent_kit/QFX.PopupMenu.h"
#include "fluent_kit/QFX.ScrollBox.h"
#include "installer_shared/InstallerShared.h"
#include "localization/Tav.Languages.AppLocalizations.Global.h"
#include "resources/wizard/WizardPictures.h"

#include <QCoreApplication>
#include <QLocale>
#include <QMouseEvent>

TWizardForm::TWizardForm(QWidget* parent)
    : FXForm(parent)
{
    setObjectName(QStringLiteral("FormMain"));
    setFixedSize(ClientWidth, ClientHeight);
    SetTitlebarText(QString());
    SetTitlebarIcon(false);
    BuildStrip();

    PanelAnimate = new FXIntAnim(this);
    PanelAnimate->setObjectName(QStringLiteral("PanelAnimate"));
    // The animation counts in seconds, so 250 ms becomes 0.25.
    PanelAnimate->SetDuration(SlideDurationMs / 1000.0f);
    PanelAnimate->SetKind(FXAnimationKind::ReverseExpo);
    PanelAnimate->SetLatencyAdjustments(true);
    PanelAnimate->SetStartFromCurrent(true);
    PanelAnimate->SetPropertyName(QStringLiteral("Left"));
    // Only the end is fixed. The slide starts from wherever SlideIn has put the page, so in a
    // container 500 wide Left runs from 500 to 0.
    PanelAnimate->SetEndValue(0);
    // Both handlers are virtual and the start handler has no body here, so no slide may start
    // before the subclass is constructed.
    connect(PanelAnimate, &FXAnimationController::OnStart, this, &TWizardForm::PanelAnimateStart);
    connect(PanelAnimate, &FXAnimationController::OnFinish, this, &TWizardForm::PanelAnimateFinish);

    PickLang = new FXPopupMenu(this);
    PickLang->setObjectName(QStringLiteral("PickLang"));
    connect(PickLang, &FXPopupMenu::OnBeforePopup, this, &TWizardForm::PickLangBeforePopup);
    connect(PickLang, &FXPopupMenu::OnItemClick, this, &TWizardForm::PickLangItemClick);
}

TWizardForm::~TWizardForm()
{
    // The slide ends before the pages it moves go away.
    delete PanelAnimate;
}

void TWizardForm::BuildStrip()
{
    TitlePicture = new CImage(this);
    TitlePicture->setObjectName(QStringLiteral("TitlePicture"));
    TitlePicture->setGeometry(0, 0, StripWidth, TitlebarHeight());
    TitlePicture->SetPicture(WizardPictures::TitleBar().toImage());
    SidePicture = new CImage(this);
    SidePicture->setObjectName(QStringLiteral("SidePicture"));
    SidePicture->setGeometry(0, TitlebarHeight(), StripWidth, ClientHeight - TitlebarHeight());
    SidePicture->SetPicture(WizardPictures::Side().toImage());
    // The pictures cover the strip and receive its mouse presses, so the form has to filter their
    // events to drag the window.
    for (CImage* picture : {TitlePicture, SidePicture}) {
        picture->SetDrawMode(TDrawMode::Stretch);
        picture->installEventFilter(this);
    }
}

void TWizardForm::AttachLanguageMenu(FXButton* button)
{
    button->SetButtonKind(FXButtonKind::Dropdown);
    button->SetDropDown(PickLang);
}

void TWizardForm::SlideIn(FXLayout* incoming, FXLayout* outgoing)
{
    // A page change during a slide first lets the running slide end where it was going.
    if (PanelAnimate->Running()) {
        // This must come before the tag and component are replaced below: they still describe the
        // interrupted slide, whose page gets docked and whose predecessor gets hidden.
        PanelAnimate->Stop();
        PanelAnimateFinish();
    }
    incoming->raise();
    FXSideValues padding;
    padding.Around = PagePadding;
    incoming->SetPaddingFill(padding);
    // The page is undocked while it moves, so alignment does not fight the animation over its
    // position; PanelAnimateFinish docks it again.
    incoming->SetAlign(FXAlign::None);
    incoming->setGeometry(Panels_Container->width(), 0, Panels_Container->width(), Panels_Container->height());
    incoming->show();
    // A scrolling area sizes its contents to its view, which gets its final
    // size only now that the page shows.
    for (FXScrollBox* scroll : incoming->findChildren<FXScrollBox*>())
        QCoreApplication::postEvent(scroll->Contents(), new QEvent(QEvent::LayoutRequest));
    PanelAnimate->SetTag(outgoing ? outgoing->Tag() : 0);
    PanelAnimate->SetComponent(incoming);
    PanelAnimate->Start();
}

void TWizardForm::PanelAnimateFinish()
{
    auto* page = qobject_cast<FXLayout*>(PanelAnimate->Component());
    if (!page)
        return;
    page->SetAlign(FXAlign::Client);
    FXAlignChildren(Panels_Container, Panels_Container->ContentRect());
    FXLayout* outgoing = Page(int(PanelAnimate->Tag()));
    // When a page slides in over itself, this test keeps it from being hidden.
    if (outgoing && outgoing != page)
        outgoing->hide();
}

// The menu is refilled at each opening, so the check mark follows CurrentLanguage. Each item's tag
// carries the language number that PickLangItemClick casts back.
void TWizardForm::PickLangBeforePopup()
{
    PickLang->Clear();
    for (TLanguageISO639 language : std::as_const(AvailableLanguages)) {
        FXPopupItem* item = PickLang->AddItem(LanguageNativeName(language), language == CurrentLanguage);
        item->SetTag(int(language));
        item->SetLanguage(QLocale(LanguageCodeText(language)));
    }
}

void TWizardForm::PickLangItemClick(FXPopupItem* item)
{
    RestartSelf(QStringLiteral("--language ") + LanguageCodeText(TLanguageISO639(item->Tag())), false);
}

void TWizardForm::DoMoveOnHold(const QPoint& globalPress)
{
    StartWindowDrag(globalPress);
}

bool TWizardForm::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == TitlePicture || watched == SidePicture) && event->type() == QEvent::MouseButtonPress) {
        auto* press = static_cast<QMouseEvent*>(event);
        // A left press is consumed once the drag starts; other buttons go on to the base class.
        if (press->button() == Qt::LeftButton) {
            DoMoveOnHold(press->globalPosition().toPoint());
            return true;
        }
    }
    return FXForm::eventFilter(watched, event);
}
