/*
 * Plays sound files through two pools of players: Channels, chosen by number so that a caller can
 * replace or stop a sound, and EffectPlayers, taken as they fall free for effects that are started
 * and forgotten. SoundEnabled is checked before either pool is used.
 */
#include "game_media/EngineAudio.h"

#include <QFileInfo>
#include <QRandomGenerator>

bool SoundEnabled = true;
std::array<TAudioPlayer, 6> Channels;
std::array<TAudioPlayer, 6> EffectPlayers;

namespace {

const QString AudioFolder = QStringLiteral("./Assets/Audio");

// "%S/%S.mp3": music and key-click names start with "/" themselves, which
// gives a doubled separator that the file system reads as one.
QString SoundPath(const QString& Name)
{
    return AudioFolder + QLatin1Char('/') + Name + QStringLiteral(".mp3");
}

bool FileExists(const QString& Path)
{
    const QFileInfo Info(Path);
    return Info.exists() && !Info.isDir();
}

} // namespace

bool PlayAudio(const QString& Name, int Channel, bool Loop)
{
    if (!SoundEnabled)
        return false;
    // at() throws for a channel outside 0 to 5; a negative one becomes a huge index and throws
    // too.
    TAudioPlayer& Player = Channels.at(size_t(Channel));
    // An empty name means stop, and succeeds even when the channel is already silent.
    if (Name.isEmpty()) {
        const TPlayStatus Status = Player.PlayStatus();
        if (Status == TPlayStatus::Playing || Status == TPlayStatus::Stalled)
            Player.Stop();
        return true;
    }
    const QString Path = SoundPath(Name);
    // Checked before OpenFile, so a missing file leaves the channel's current sound untouched.
    if (!FileExists(Path))
        return false;
    Player.OpenFile(Path, TAudioFormat::PCM32BitFloat);
    Player.Play();
    Player.SetLoop(Loop);
    return Player.IsFileOpen();
}

bool PlayMusic(const QString& Name, bool Loop)
{
    // An empty name goes through without the prefix, or PlayAudio would not recognise it as a
    // stop.
    return PlayAudio(Name.isEmpty() ? Name : QStringLiteral("/music/") + Name, 1, Loop);
}

void PlaySound(const QString& Name)
{
    if (!SoundEnabled)
        return;
    // The first stopped player takes the sound; when all six are busy it is dropped.
    for (TAudioPlayer& Player : EffectPlayers) {
        if (Player.PlayStatus() == TPlayStatus::Stopped) {
            Player.OpenFile(SoundPath(Name), TAudioFormat::PCM32BitFloat);
            Player.Play();
            return;
        }
    }
}

void PlayBeep()
{
    PlaySound(QStringLiteral("beep"));
}

void PlayKeyClick()
{
    // The upper bound is exclusive, so this picks key1 to key8.
    const int N = QRandomGenerator::global()->bounded(1, 9);
    PlaySound(QStringLiteral("/keyboard/key%1").arg(N));
}

void InitializeEngineAudio()
{
    InitializeDevice(-1, 48000);
}

void FinalizeEngineAudio()
{
    for (TAudioPlayer& Player : Channels)
        if (Player.Active())
            Player.CloseFile();
    for (TAudioPlayer& Player : EffectPlayers)
        if (Player.Active())
            Player.CloseFile();
    FinalizeAudio();
}
