#pragma once
// The terminal as the campaign tests drive it: shown, its sequences without
// their paced waits, the periodic timers stopped and ticked by hand so every
// test controls the game's time, and every task event and sound request
// recorded.
#include "support/HermeticEnvironment.h"
#include "GameTestWait.h"

#include "components/Tav.Animation.h"
#include "components/Tav.Visual.Button.h"
#include "components/Tav.Visual.Image.h"
#include "game/EngineGlobal.h"
#include "game/GameWindow.h"
#include "game/TerminalLayout.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

struct TEvent {
    TTaskID id;
    QString data;
    bool operator==(const TEvent&) const = default;
};

class CampaignTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DebugMode = false;
        window = std::make_unique<TWindow>();
        window->resize(842, 692);
        window->show();
        window->SkipWaits = true;
        for (QTimer* timer : {window->ProcessTemps, window->PageCountdown, window->TaskMonitor, window->AnLine})
            timer->stop();
        QObject::connect(window.get(), &TWindow::TaskPosted,
                         [this](TTaskID id, const QString& data) { events.append({id, data}); });
        QObject::connect(window.get(), &TWindow::SoundRequested,
                         [this](const QString& name) { sounds.append(name); });
    }

    void TearDown() override { window->CloseQuery(); }

    // The task monitor's tick and the page switch its event starts, with
    // the monitor's timer kept still afterwards.
    void Monitor()
    {
        window->TaskMonitorTimer();
        QCoreApplication::processEvents();
        window->TaskMonitor->stop();
    }
    void Load(int day)
    {
        window->LoadDay(day);
        window->TaskMonitor->stop();
    }
    void Open(TPage page)
    {
        window->SelectPage(page);
        window->CamLoader->stop();
        window->TaskMonitor->stop();
    }
    void Seconds(int n)
    {
        for (int i = 0; i < n; ++i)
            window->PageCountdownTimer();
    }
    void Temps(int n)
    {
        for (int i = 0; i < n; ++i)
            window->ProcessTempsTimer();
    }
    QStringList Logs() const
    {
        QStringList lines;
        for (int i = 0; i < window->ListBox1->count(); ++i)
            lines.append(window->ListBox1->item(i)->text());
        return lines;
    }
    QList<TEvent> EventsOf(std::initializer_list<TTaskID> ids) const
    {
        QList<TEvent> picked;
        for (const TEvent& e : events)
            if (std::find(ids.begin(), ids.end(), e.id) != ids.end())
                picked.append(e);
        return picked;
    }
    bool DialogShows(const QString& text) const
    {
        return window->Box_Dialog->isVisible() && window->Label15->text() == text;
    }
    // Puts the management page on reactor n with comp chosen.
    TReactor& Manage(int n, TComp comp)
    {
        window->SelectedReactorIndex = n;
        if (window->CurrentPage == TPage::PageReactor)
            window->LoadReactor(n);
        else
            Open(TPage::PageReactor);
        window->SelectComponent(comp);
        return window->Reactors[n];
    }

    std::unique_ptr<TWindow> window;
    QList<TEvent> events;
    QStringList sounds;
};
