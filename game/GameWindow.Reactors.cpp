// The reactor pages: the one-second simulation step with its overheat
// warning and meltdown, the list and management pages with their gauges, and
// the four operating buttons.
#include "game/GameWindow.h"

#include "components/Tav.Visual.Button.h"
#include "components/Tav.Visual.Image.h"
#include "game/EngineGlobal.h"
#include "game/TerminalLayout.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace Terminal;

namespace {

const QColor Red{255, 0, 0};

QColor StateColor(bool on)
{
    return on ? Lime : Red;
}

// "%.2f" in the user's locale, without thousands separators.
QString Fixed2(double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', 2);
}

// Nearest integer, ties to the even one.
int Nearest(double value)
{
    // Relies on the default floating-point rounding mode: 2.5 gives 2 and 3.5 gives 4.
    return int(std::nearbyint(value));
}

// Makes a plain label clickable: a left button released over it calls back.
class TClickRelay : public QObject {
public:
    // The relay becomes a child of its target and is deleted with it, so callers create it with
    // new and keep no pointer.
    TClickRelay(QWidget* target, std::function<void()> onClick)
        : QObject(target), FOnClick(std::move(onClick))
    {
        target->installEventFilter(this);
    }

protected:
    // Qt sends the release to the widget that took the press even when the pointer has left it, so
    // the rectangle test lets the user cancel by dragging away. The event is passed on afterwards,
    // not swallowed, and the label still handles it.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            auto* widget = static_cast<QWidget*>(watched);
            if (mouse->button() == Qt::LeftButton && widget->rect().contains(mouse->position().toPoint()))
                FOnClick();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> FOnClick;
};

} // namespace

// --- construction ------------------------------------------------------------------

CImage* TWindow::NewIndicator(TBox* frame, const QString& picture, int gifSpeed, int size)
{
    auto* image = new CImage(frame);
    image->LoadFromFile(QStringLiteral(":/game/images/") + picture);
    image->GifSettings()->SetAnimationSpeed(gifSpeed);
    image->GifSettings()->SetEnable(true);
    SetDesignFixedSize(image, size, size);
    auto* layout = qobject_cast<QBoxLayout*>(frame->layout());
    // A frame without a box layout gets one here. In a frame that already has one, the picture
    // goes in first, ahead of the content added earlier.
    if (!layout)
        layout = VBox(frame, 0, 0);
    layout->insertWidget(0, image, 0, Qt::AlignCenter);
    return image;
}

void TWindow::ConnectReactors()
{
    // The tag is read at the click, not at connection time, and must by then hold the reactor
    // number.
    for (CButton* button : ReactorButtons)
        connect(button, &CButton::OnClick, this, [this, button] { LoadReactorInfo(button->Tag()); });
    OnClick(Btn_Activate, &TWindow::ActivateComponent);
    OnClick(Btn_Deactivate, &TWindow::DeactivateComponent);
    // The steps act on the release of any mouse button, never on the keyboard.
    for (CButton* button : {Btn_Increase, Btn_Decrease}) {
        // A release outside the button cancels the step. Which mouse button was used is passed on
        // because StepComponent takes the step size from it.
        connect(button, &CButton::OnMouseUp, this,
                [this, button](Qt::MouseButton mouse, Qt::KeyboardModifiers, QPoint position) {
                    if (button->rect().contains(position))
                        StepComponent(button->Tag(), mouse);
                });
    }

    // CImage has a click signal of its own, while other widgets need the relay. Both paths end in
    // SelectComponent, with the component captured by value so that each picture keeps its own.
    const auto pick = [this](QWidget* picture, TComp comp) {
        picture->setCursor(Qt::PointingHandCursor);
        if (auto* image = qobject_cast<CImage*>(picture))
            connect(image, &CImage::OnClick, this, [this, comp] { SelectComponent(comp); });
        else
            new TClickRelay(picture, [this, comp] { SelectComponent(comp); });
    };
    pick(Label88, TComp::Reactor);
    pick(Label113, TComp::Reactor);
    pick(CImage10, TComp::Reactor);
    pick(CImage7, TComp::Pump1);
    pick(CImage4, TComp::Pump2);
    pick(CImage5, TComp::Turbine);
    pick(CImage2, TComp::Pump2);  // the notification bar's icon
}

// Reactors are numbered 1 to 4, and any other index, such as 0 while none is selected, gives null.
// Callers must test the result before they use it.
TReactor* TWindow::SelectedReactor()
{
    if (SelectedReactorIndex < 1 || SelectedReactorIndex > 4)
        return nullptr;
    return &Reactors[SelectedReactorIndex];
}

// --- simulation ---------------------------------------------------------------------

void TWindow::ProcessTempsTimer()
{
    // Both flags are gathered over all reactors before anything is shown, so several hot ones
    // raise a single warning. A reactor at 1500 is only hot, one at 2100 is hot and melting, and
    // exactly 1000 or 2000 counts as neither step.
    bool hot = false;
    bool meltdown = false;
    for (int number = 1; number <= 4; ++number) {
        TReactor& reactor = Reactors[number];
        if (!reactor.Exists)
            continue;
        // The step runs before the page is looked at, so temperatures keep changing on the quiet
        // pages too.
        reactor.ReactorUpdate();
        hot = hot || reactor.Temp > 1000;
        // From 26 April 1986 on, reactor 4's runaway is the story's.
        const bool story = number == 4 && CurrentDay().Date >= AccidentDate;
        meltdown = meltdown || (reactor.Temp > 2000 && !story);
    }

    // No warning and no death on the boot, date, end-of-day and menu pages.
    const bool quiet = CurrentPage == TPage::Bootup || CurrentPage == TPage::ActionPage ||
                       CurrentPage == TPage::CurrentDay || CurrentPage == TPage::MainMenu;
    // OverheatWarned is not updated on a quiet page either, so a reactor that overheats there
    // still raises its warning on the first tick after the player leaves it.
    if (!quiet) {
        if (hot && !OverheatWarned) {
            OpenDialog(QStringLiteral("Unul dintre reactoarele principale se supraincalzeste!"));
            AddLog(QStringLiteral("Unul dintre reactoare a ajuns la o temperatura periculoasa!"));
        }
        // The flag follows the state, which gives one warning per overheating. With readings of
        // 990, 1010, 1050, 980 and 1020, only 1010 and 1020 warn, because 980 arms the warning
        // again.
        OverheatWarned = hot;
        if (meltdown) {
            // Nothing is simulated any more until the day is loaded again.
            for (TReactor& reactor : Reactors.Items)
                reactor.Exists = false;
            // The reactors are switched off before the page changes, so that a later tick finds
            // none of them and cannot select the death page a second time.
            SelectPage(TPage::Died);
            return;
        }
    }

    // Only these two pages show the gauges. The random sensor error in UpdateReactorStat makes
    // their readings move on every tick, even at a steady temperature.
    if ((CurrentPage == TPage::PageStatus || CurrentPage == TPage::PageReactor) && SelectedReactorIndex > 0)
        UpdateReactorStat();
}

// --- list and management pages -----------------------------------------------------

void TWindow::SetUpReactorList()
{
    // The button list counts from 0 and the reactors from 1, so reactor 3 belongs to
    // ReactorButtons[2].
    for (int number = 1; number <= 4; ++number)
        ReactorButtons[number - 1]->setVisible(Reactors[number].Exists);
    // LoadReactorInfo shows both again. Without a reactor 1 they stay hidden until the player
    // clicks one of the visible reactor buttons.
    Panel16->hide();
    Btn_Manage->hide();
    if (Reactors[1].Exists)
        LoadReactorInfo(1);
}

void TWindow::LoadReactorInfo(int index)
{
    // Must be set before the refresh, which finds its reactor through this index.
    SelectedReactorIndex = index;
    UpdateReactorStat();
    AddLog(QStringLiteral("Citire date reactor %1").arg(index));
    Panel16->show();
    Btn_Manage->show();
    Label74->setText(QString::number(index));
    Btn_Manage->SetTag(index);
}

// Takes over the reactor chosen on the list page. It has to be loaded first, because
// SelectComponent decides from the selected reactor which hints and buttons to show. Starting with
// no component keeps the operating buttons hidden until a picture is clicked.
void TWindow::SetUpManagePage()
{
    LoadReactor(SelectedReactorIndex);
    SelectComponent(TComp::None);
}

// The block number relies on integer division: reactor 2 gives 3 / 2 = 1 and reactor 3 gives 4 / 2
// = 2.
void TWindow::LoadReactor(int index)
{
    SelectedReactorIndex = index;
    UpdateReactorStat();
    AddLog(QStringLiteral("Incarcare reactor %1").arg(index));
    Label101->setText(QString::number(index));
    // Reactors 1-2 form block 1, reactors 3-4 block 2.
    Label103->setText(QString::number((index + 1) / 2));
}

// Besides answering a click on a picture, this is called again with the same component after a
// reactor starts or stops, since the visible buttons depend on its Online state.
void TWindow::SelectComponent(TComp comp)
{
    // The real choice is stored here, while the restricted state below changes only what is
    // displayed. NoAccess matches none of the button conditions, so all four buttons disappear.
    SelectedComp = comp;
    TComp shown = comp;
    // After the accident reactor 4 can be looked at but no longer run.
    if (CurrentDay().Date > AccidentDate && SelectedReactorIndex == 4)
        shown = TComp::NoAccess;

    static const QHash<TComp, QString> titles = {
        {TComp::None, QStringLiteral("Nimic selectat")},
        {TComp::NoAccess, QStringLiteral("Accesul restictionat")},
        {TComp::Pump1, QStringLiteral("Pompa racire 1-4")},
        {TComp::Pump2, QStringLiteral("Pompa racire 5-8")},
        {TComp::Reactor, QStringLiteral("Reactor")},
        {TComp::Turbine, QStringLiteral("Turbina")},
    };
    Label104->setText(titles.value(shown));

    const TReactor* reactor = SelectedReactor();
    // With no reactor selected this is false, and the page looks as it does for a stopped one.
    const bool online = reactor && reactor->Online;
    Manage_HintSelect->setVisible(shown == TComp::None && online);
    // The start hint is left out for the reactor itself, because its power buttons are then on
    // show.
    Manage_HintStart->setVisible(shown != TComp::Reactor && !online);
    // Pump speeds and rods can be stepped only on a running reactor. The turbine has no steps,
    // just open and closed.
    const bool steps = (shown == TComp::Pump1 || shown == TComp::Pump2 || shown == TComp::Reactor) && online;
    Btn_Increase->setVisible(steps);
    Btn_Decrease->setVisible(steps);
    // The reactor's power buttons must stay available while it is stopped, or it could never be
    // started. The turbine's appear only once it runs.
    const bool power = shown == TComp::Reactor || (shown == TComp::Turbine && online);
    Btn_Activate->setVisible(power);
    Btn_Deactivate->setVisible(power);
    UpdateReactorStat();
}

// Redraws every gauge from the selected reactor and changes nothing in it, so it may be called at
// any time. With no valid selection the old readings stay.
void TWindow::UpdateReactorStat()
{
    const TReactor* reactor = SelectedReactor();
    if (!reactor)
        return;
    const TReactor& r = *reactor;

    Panel36->SetFrame(StateColor(r.Online));
    Panel32->SetFrame(StateColor(r.Online));
    QPalette engine = Label80->palette();
    engine.setColor(QPalette::Window, StateColor(r.Online));
    Label80->setPalette(engine);
    // A pump counts as running from 1 upwards, whatever the state of the reactor.
    Panel34->SetFrame(StateColor(r.Pump1 > 0));
    Panel25->SetFrame(StateColor(r.Pump2 > 0));
    for (TBox* frame : {Panel27, Panel19, Panel29, Panel23})
        frame->SetFrame(StateColor(r.TurbineShaft));
    for (CImage* image : {CImage5, CImage6, CImage1, CImage3})
        image->GifSettings()->SetEnable(r.TurbineShaft);
    Label121->setText(r.TurbineShaft ? QStringLiteral("DESCHIS") : QStringLiteral("INCHIS"));

    const QString power = Fixed2(r.OutputPower()) + QStringLiteral("MW");
    Label92->setText(power);
    Label122->setText(power);
    Label107->setText(QString::number(r.Pump1) + QStringLiteral("RPM"));
    Label100->setText(QString::number(r.Pump2) + QStringLiteral("RPM"));
    Label113->setText(Fixed2(r.Temp) + QStringLiteral(" C"));
    // The component sensor reads the target with an error of -20..+39 %
    // (exact in debug mode).
    double component = r.TemperatureCap();
    // The upper bound is exclusive, so the factor runs from 80 to 139. A target of 500 reads
    // between 400 and 695, with a new draw at each refresh.
    if (!DebugMode)
        component = component * QRandomGenerator::global()->bounded(80, 140) / 100;
    Label111->setText(Fixed2(component) + QStringLiteral(" C"));
    Label116->setText(QString::number(r.Rods));
    // The added 1 keeps the speed above zero for a stopped pump: 0 gives 1, 50 gives 251 and 100
    // gives 501.
    CImage7->GifSettings()->SetAnimationSpeed(Nearest(r.Pump1 / 100.0 * 500) + 1);
    CImage4->GifSettings()->SetAnimationSpeed(Nearest(r.Pump2 / 100.0 * 500) + 1);
}

// --- operating buttons ----------------------------------------------------------------

void TWindow::ActivateComponent()
{
    TReactor* reactor = SelectedReactor();
    if (!reactor)
        return;
    // The number and the pointer are both taken before the wait below, so the start and its task
    // go to the reactor that was selected at the click, even if the selection changes meanwhile.
    const int n = SelectedReactorIndex;
    switch (SelectedComp) {
    case TComp::Reactor:
        // Pressing the button on a running reactor must not repeat the sound, the wait and the
        // task.
        if (reactor->Online)
            return;
        AddLog(QStringLiteral("Se porneste reactorul %1").arg(n));
        Sound_Effect(QStringLiteral("reactor-on"));
        // The reactor comes up only after the wait; the rest of the
        // terminal keeps running meanwhile.
        if (!Wait(1200))
            return;
        reactor->Online = true;
        // Selecting the same component again brings up the buttons and hints that fit a running
        // reactor.
        SelectComponent(SelectedComp);
        // The text is the reactor number and the new state: R2-1 for reactor 2 switched on, R2-0
        // for off.
        PostTask(TTaskID::Reactor_Power, QStringLiteral("R%1-1").arg(n));
        break;
    case TComp::Turbine:
        reactor->TurbineShaft = true;
        PostTask(TTaskID::Reactor_Turbine, QStringLiteral("R%1-1").arg(n));
        break;
    default:
        break;
    }
    UpdateReactorStat();
}

void TWindow::DeactivateComponent()
{
    TReactor* reactor = SelectedReactor();
    if (!reactor)
        return;
    const int n = SelectedReactorIndex;
    switch (SelectedComp) {
    case TComp::Reactor:
        if (!reactor->Online)
            return;
        AddLog(QStringLiteral("Se opreste reactorul %1").arg(n));
        Sound_Effect(QStringLiteral("reactor-off"));
        if (!Wait(1000))
            return;
        // The rods keep their position through a stop; only the pumps and the turbine are reset
        // below.
        reactor->Online = false;
        SelectComponent(SelectedComp);
        // A stopped reactor keeps its pumps at 0 when it is started again.
        reactor->Pump1 = 0;
        reactor->Pump2 = 0;
        reactor->TurbineShaft = false;
        PostTask(TTaskID::Reactor_Power, QStringLiteral("R%1-0").arg(n));
        break;
    case TComp::Turbine:
        reactor->TurbineShaft = false;
        PostTask(TTaskID::Reactor_Turbine, QStringLiteral("R%1-0").arg(n));
        break;
    default:
        break;
    }
    // SelectComponent refreshed the gauges before the pumps and the shaft were reset, so this
    // second refresh is what shows their zeros.
    UpdateReactorStat();
}

void TWindow::StepComponent(int tag, Qt::MouseButton button)
{
    TReactor* reactor = SelectedReactor();
    if (!reactor)
        return;
    const int n = SelectedReactorIndex;
    // The right mouse button takes the fine step and the others the coarse one: a tag of 1 gives 1
    // or 5. The tag's sign sets the direction.
    const int step = button == Qt::RightButton ? tag : tag * 5;
    const auto text = [n](int value) { return QStringLiteral("R%1-%2").arg(n).arg(value); };
    switch (SelectedComp) {
    case TComp::Pump1:
        // The sum is computed as an int, so it can leave the range before it is clamped and
        // narrowed: 98 + 5 becomes 100, and 3 - 5 becomes 0 instead of wrapping round.
        reactor->Pump1 = std::uint8_t(std::clamp(reactor->Pump1 + step, 0, 100));
        PostTask(TTaskID::Reactor_Pump1, text(reactor->Pump1));
        // Tasks that want both pumps at one speed are reported from whichever pump catches up with
        // the other. The single-pump task is posted first in either case.
        if (reactor->Pump1 == reactor->Pump2)
            PostTask(TTaskID::ReactorPumpsBoth, text(reactor->Pump1));
        break;
    case TComp::Pump2:
        reactor->Pump2 = std::uint8_t(std::clamp(reactor->Pump2 + step, 0, 100));
        PostTask(TTaskID::Reactor_Pump2, text(reactor->Pump2));
        if (reactor->Pump1 == reactor->Pump2)
            PostTask(TTaskID::ReactorPumpsBoth, text(reactor->Pump2));
        break;
    case TComp::Reactor:
        // Rods have a wider range than the pumps: 209 + 5 stops at 211. The task is posted even
        // when the limit left the value unchanged.
        reactor->Rods = std::uint8_t(std::clamp(reactor->Rods + step, 0, 211));
        PostTask(TTaskID::Reactor_Rods, text(reactor->Rods));
        break;
    default:
        break;
    }
    UpdateReactorStat();
}
