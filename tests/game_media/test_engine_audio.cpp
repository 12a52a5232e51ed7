// The game's sound engine, in a game folder of its own with small sounds in
// "./Assets/Audio", on SDL's dummy driver.

#include "AudioTestSupport.h"
#include "support/HermeticEnvironment.h"
#include "game_media/EngineAudio.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace AudioTest;

namespace {

// Gives the file name the player's stream was opened with. The field is declared as char but read
// here as UTF-16, and a null name becomes an empty string.
QString StreamName(const TAudioPlayer& player)
{
    const char* name = player.ChannelInfo().filename;
    return name ? QString::fromUtf16(reinterpret_cast<const char16_t*>(name)) : QString();
}

// All tests share one engine, started once for the suite, and the global player arrays Channels
// and EffectPlayers. TearDown therefore resets them, so that no test sees a sound left by another.
class EngineAudio : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const QString game = TestSupport::HermeticRoot() + QStringLiteral("/game");
        for (const char* folder : {"/Assets/Audio/music", "/Assets/Audio/keyboard"})
            ASSERT_TRUE(QDir().mkpath(game + folder));
        // One-second sounds, long enough to still be playing when looked at.
        const QString tone = fixture("tone.mp3");
        // Names are relative to the audio folder and carry no extension. Every file is a copy of
        // the same tone, so the tests tell sounds apart by stream name and not by content.
        QStringList names = {"beep", "saved", "music/menu_theme", "music/end_theme"};
        for (int n = 1; n <= 8; ++n)
            names << QStringLiteral("keyboard/key%1").arg(n);
        // QFile::copy refuses to overwrite, so the suite needs a folder without these files.
        for (const QString& name : names)
            ASSERT_TRUE(QFile::copy(tone, game + "/Assets/Audio/" + name + ".mp3"));
        // The engine opens its sounds by paths that start with "./", so the game folder must be
        // current before anything plays.
        ASSERT_TRUE(QDir::setCurrent(game));
        InitializeEngineAudio();
    }

    static void TearDownTestSuite() { FinalizeEngineAudio(); }

    void SetUp() override { SoundEnabled = true; }

    void TearDown() override
    {
        SoundEnabled = true;
        // Closing the file also clears looping and paused players, which would not end by
        // themselves.
        for (auto* players : {&Channels, &EffectPlayers})
            for (TAudioPlayer& player : *players)
                player.CloseFile();
    }
};

} // namespace

TEST_F(EngineAudio, ChannelsPlayNamedSoundsAndStopOnAnEmptyName)
{
    ASSERT_TRUE(PlayAudio("beep", 0, true));
    EXPECT_EQ(Channels[0].PlayStatus(), TPlayStatus::Playing);
    EXPECT_TRUE(Channels[0].Loop());
    EXPECT_EQ(StreamName(Channels[0]), QStringLiteral("./Assets/Audio/beep.mp3"));
    EXPECT_EQ(Channels[0].ChannelInfo().flags & BASS_SAMPLE_FLOAT, BASS_SAMPLE_FLOAT);

    // An empty name is a stop request and counts as success. The file stays open, rewound to 0,
    // which is why the name can still be read below.
    EXPECT_TRUE(PlayAudio("", 0));
    EXPECT_EQ(Channels[0].PlayStatus(), TPlayStatus::Stopped);
    EXPECT_EQ(Channels[0].Position(), 0);

    // A missing file leaves the channel as it was.
    EXPECT_FALSE(PlayAudio("pc_startup", 0));
    EXPECT_EQ(StreamName(Channels[0]), QStringLiteral("./Assets/Audio/beep.mp3"));
    EXPECT_THROW(PlayAudio("beep", 6), std::out_of_range);
}

TEST_F(EngineAudio, APausedChannelIgnoresStop)
{
    ASSERT_TRUE(PlayAudio("beep", 0));
    Channels[0].Pause();
    // The result is true although nothing stopped, so it does not prove that the channel is
    // silent.
    EXPECT_TRUE(PlayAudio("", 0));
    EXPECT_EQ(Channels[0].PlayStatus(), TPlayStatus::Paused);
}

TEST_F(EngineAudio, NewMusicReplacesTheTrackAtOnce)
{
    ASSERT_TRUE(PlayMusic("menu_theme", true));
    const HSTREAM first = Channels[1].Stream();
    EXPECT_EQ(StreamName(Channels[1]), QStringLiteral("./Assets/Audio//music/menu_theme.mp3"));
    // Playing past 300 first gives the later check its meaning: a track that merely carried on
    // would not be below 200 right after the switch.
    ASSERT_TRUE(WaitFor([] { return Channels[1].Position() >= 300; }));

    ASSERT_TRUE(PlayMusic("end_theme", false));
    EXPECT_EQ(StreamName(Channels[1]), QStringLiteral("./Assets/Audio//music/end_theme.mp3"));
    EXPECT_LT(Channels[1].Position(), 200);
    EXPECT_EQ(Channels[1].PlayStatus(), TPlayStatus::Playing);
    EXPECT_FALSE(Channels[1].Loop());
    // The old track's stream is gone, not merely silent.
    EXPECT_EQ(BASS_ChannelIsActive(first), DWORD(BASS_ACTIVE_STOPPED));
    // BASS reports a freed handle as stopped too, so only the error code tells the two apart. It
    // belongs to the latest BASS call, so no other may come in between.
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);

    EXPECT_TRUE(PlayMusic(""));
    EXPECT_EQ(Channels[1].PlayStatus(), TPlayStatus::Stopped);
    EXPECT_FALSE(PlayMusic("track_winner_day", true));
}

TEST_F(EngineAudio, TheEffectPoolDropsTheSeventhEffect)
{
    for (int i = 0; i < 6; ++i)
        PlaySound("saved");
    // The handles are kept because a player restarted with the same file would show the same name
    // but a new stream.
    std::array<HSTREAM, 6> streams{};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(EffectPlayers[i].PlayStatus(), TPlayStatus::Playing) << i;
        streams[i] = EffectPlayers[i].Stream();
    }
    PlayBeep();
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(EffectPlayers[i].Stream(), streams[i]) << "player " << i << " was taken over";
        EXPECT_EQ(StreamName(EffectPlayers[i]), QStringLiteral("./Assets/Audio/saved.mp3"));
    }

    // The first free player in index order takes the next effect; a key
    // click is one of the eight clicks.
    EffectPlayers[2].Stop();
    // With players 2 and 4 free, the click must land in 2 and leave 4 stopped.
    EffectPlayers[4].Stop();
    PlayKeyClick();
    EXPECT_EQ(EffectPlayers[2].PlayStatus(), TPlayStatus::Playing);
    EXPECT_TRUE(StreamName(EffectPlayers[2]).contains(QRegularExpression("^\\./Assets/Audio//keyboard/key[1-8]\\.mp3$")))
        << StreamName(EffectPlayers[2]).toStdString();
    EXPECT_EQ(EffectPlayers[4].PlayStatus(), TPlayStatus::Stopped);

    // A missing effect is silent and leaves its player free.
    PlaySound("reactor_boom");
    // Player 4 is the one the missing effect would have taken, as 2 is busy with the click.
    EXPECT_FALSE(EffectPlayers[4].Active());
    EXPECT_EQ(EffectPlayers[4].PlayStatus(), TPlayStatus::Stopped);
}

TEST_F(EngineAudio, SoundSwitchedOffOpensNothing)
{
    SoundEnabled = false;
    EXPECT_FALSE(PlayAudio("beep", 0, true));
    EXPECT_FALSE(PlayMusic("menu_theme", true));
    // Even a stop request returns false while sound is off, unlike the true it gives when sound is
    // on.
    EXPECT_FALSE(PlayAudio("", 0));
    PlaySound("saved");
    PlayBeep();
    PlayKeyClick();
    for (auto* players : {&Channels, &EffectPlayers})
        for (const TAudioPlayer& player : *players) {
            EXPECT_FALSE(player.Active());
            EXPECT_EQ(player.PlayStatus(), TPlayStatus::Stopped);
        }

    // Nor does it stop what was already playing.
    SoundEnabled = true;
    // The track has to start while sound is on; the switch is then turned off under it.
    ASSERT_TRUE(PlayMusic("menu_theme", true));
    SoundEnabled = false;
    EXPECT_FALSE(PlayMusic(""));
    EXPECT_EQ(Channels[1].PlayStatus(), TPlayStatus::Playing);
}
