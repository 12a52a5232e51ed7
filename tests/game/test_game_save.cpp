// The save file: writing it, reading it (one table for every content and
// what the title screen makes of it), a file that cannot be read, and the
// save animation.
#include "CampaignFixture.h"

#include <sys/resource.h>

#include <optional>

namespace {

class SaveFileTest : public CampaignTest {
protected:
    void SetUp() override
    {
        CampaignTest::SetUp();
        QFile::remove(window->GetSaveFilePath());
        QDir(window->GetSaveFilePath()).removeRecursively();
    }
    void TearDown() override
    {
        QFile::remove(window->GetSaveFilePath());
        QDir(window->GetSaveFilePath()).removeRecursively();
        CampaignTest::TearDown();
    }
    void WriteSave(const QByteArray& content)
    {
        QFile file(window->GetSaveFilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QByteArray ReadSave()
    {
        QFile file(window->GetSaveFilePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }
};

TEST_F(SaveFileTest, WritesTheDayAsBareDigits)
{
    EXPECT_FALSE(window->HasSaveFile());
    WriteSave("12345678");
    Load(3);
    window->SaveGame();
    EXPECT_EQ(ReadSave(), QByteArray("3"));
    EXPECT_EQ(window->LoadSaveFile(), 3);
}

// Every content once: what the reader makes of it, and what the title
// screen then offers.
TEST_F(SaveFileTest, WhatTheTitleScreenMakesOfTheFile)
{
    const struct {
        const char* name;
        std::optional<QByteArray> content;  // none: no file
        int day;
        bool loadable;
        const char* box;
    } cases[] = {
        {"none", std::nullopt, -1, false, "Ziua 1"},  // the box keeps its text
        {"empty", QByteArray(""), -1, false, "Ziua 0"},
        {"minusOne", QByteArray("-1"), -1, false, "Ziua 0"},
        {"letters", QByteArray("abc"), -1, false, "Ziua 0"},
        {"digitAndLetter", QByteArray("3a"), -1, false, "Ziua 0"},
        {"lineBreak", QByteArray("3\n"), -1, false, "Ziua 0"},
        {"crlf", QByteArray("3\r\n"), -1, false, "Ziua 0"},
        {"blank", QByteArray(" 3"), -1, false, "Ziua 0"},
        // Beyond the campaign: no day to load, so no save (not the day
        // number plus one over a button that boots the current day).
        {"ten", QByteArray("10"), -1, false, "Ziua 0"},
        {"twelve", QByteArray("12"), -1, false, "Ziua 0"},
        {"first", QByteArray("0"), 0, true, "Ziua 1"},
        {"day3", QByteArray("3"), 3, true, "Ziua 4"},
        {"last", QByteArray("9"), 9, true, "Ziua 10"},
        {"plusSign", QByteArray("+5"), 5, true, "Ziua 6"},
        {"utf8Bom", QByteArray("\xEF\xBB\xBF" "4"), 4, true, "Ziua 5"},
        {"utf16Bom", QByteArray("\xFF\xFE" "7\0", 4), 7, true, "Ziua 8"},
        // A day followed by more than a save ever holds.
        {"longDigits", QByteArray("3") + QByteArray(40, '0'), -1, false, "Ziua 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(window->GetSaveFilePath());
        window->Save_Name->setText(QStringLiteral("Ziua 1"));
        if (c.content) {
            WriteSave(*c.content);
            EXPECT_EQ(window->LoadSaveFile(), c.day);
        }
        Open(TPage::MenuScreen);
        EXPECT_EQ(window->Btn_LoadSave->isEnabled(), c.loadable);
        EXPECT_EQ(window->Save_Name->text(), QString::fromLatin1(c.box));
        if (c.loadable)
            EXPECT_EQ(window->LoadSaveTag, c.day);
    }
}

// A file of 200 MB (sparse: it costs no disk) is read no further than a
// save could reach.
TEST_F(SaveFileTest, AHugeFileIsReadOnlyAsFarAsASaveReaches)
{
    {
        QFile file(window->GetSaveFilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("3");
        ASSERT_TRUE(file.resize(200LL << 20));
    }
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    EXPECT_EQ(window->LoadSaveFile(), -1);
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 50 * 1024) << "kB more at the peak";
}

// The title screen still opens over a save file it cannot read; the player
// is told, and there is nothing to load.
TEST_F(SaveFileTest, AFileThatCannotBeReadIsReportedWhenTheTitleOpens)
{
    // Reading the start of the process's own memory file fails (nothing is
    // mapped there), for any user, root included.
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), window->GetSaveFilePath()));
    ASSERT_TRUE(window->HasSaveFile());
    EXPECT_THROW(window->LoadSaveFile(), ESaveFileError);

    TMessageBoxAnswerer player;
    Open(TPage::MenuScreen);
    EXPECT_TRUE(player.Text.contains(window->GetSaveFilePath())) << player.Text.toStdString();
    EXPECT_FALSE(window->Btn_LoadSave->isEnabled());
    EXPECT_TRUE(window->Btn_Exit->isVisible());
    EXPECT_EQ(window->CurrentPage, TPage::MenuScreen);
}

TEST_F(SaveFileTest, SavingAfterADayThenLoadingIt)
{
    Load(0);
    window->LoadTask(8);
    window->Menu_Logoff->Click();
    ASSERT_EQ(window->CurrentPage, TPage::ActionPage);
    window->SaveAnimation->SetDuration(0.05f);
    sounds.clear();
    window->Btn_SaveGame->Click();
    EXPECT_FALSE(window->Btn_SaveGame->isEnabled());  // once per visit
    EXPECT_EQ(ReadSave(), QByteArray("1"));
    EXPECT_TRUE(window->SaveAnimation->Running());
    ASSERT_TRUE(WaitFor([&] { return window->Panel11->isVisible(); }));
    // In, "Salvat!" with its sound, out, and the overlay goes.
    ASSERT_TRUE(WaitFor([&] { return sounds.contains(QStringLiteral("saved")); }));
    ASSERT_TRUE(WaitFor([&] { return window->Panel11->isHidden(); }));
    EXPECT_TRUE(window->Action_Saved->isHidden());

    Open(TPage::MenuScreen);
    EXPECT_TRUE(window->Btn_LoadSave->isEnabled());
    EXPECT_EQ(window->Save_Name->text(), QStringLiteral("Ziua 2"));
    Load(5);
    window->Btn_LoadSave->Click();
    window->BootCnt->stop();
    EXPECT_EQ(window->CurrentDayIndex, 1);
    EXPECT_EQ(window->CurrentPage, TPage::Bootup);
}

TEST_F(SaveFileTest, SaveIconSpiralsFromTheRightEdgeIntoTheCentre)
{
    Open(TPage::ActionPage);
    window->SaveAnimation->Stop();
    window->SaveAnimationStarted();
    const int side = window->Label44->width();
    EXPECT_EQ(side, window->Label44->height());
    const int w = window->Page_Action->width() / 2;
    const int h = window->Page_Action->height() / 2;
    const struct {
        double v;
        QPoint centre;
    } cases[] = {
        {0, {2 * w, h}},
        {90, {w, h + int(std::nearbyint(0.75 * w))}},
        {180, {w + int(std::nearbyint(-0.5 * w)), h}},
        {360, {w, h}},
    };
    for (const auto& c : cases) {
        window->SaveAnimation->SetCurrentValue(c.v);
        window->SaveAnimationStep();
        EXPECT_EQ(window->Label44->pos() + QPoint(side / 2, side / 2), c.centre) << c.v;
    }
}

TEST_F(SaveFileTest, AFailedWriteIsReportedAndNothingAnimates)
{
    ASSERT_TRUE(QDir().mkpath(window->GetSaveFilePath()));  // a folder where the file should be
    Open(TPage::ActionPage);
    TMessageBoxAnswerer player;
    window->Btn_SaveGame->setEnabled(true);
    window->Btn_SaveGame->Click();
    EXPECT_TRUE(player.Text.contains(QStringLiteral("savefile.dat")));
    EXPECT_FALSE(window->Btn_SaveGame->isEnabled());
    EXPECT_FALSE(window->SaveAnimation->Running());
    EXPECT_FALSE(window->HasSaveFile());
}

} // namespace
