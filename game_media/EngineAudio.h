#pragma once
// Every sound the game makes apart from the camera feeds: the terminal's
// background hum on channel 0, music on channel 1, one-shot effects from a
// pool of six players, the beep and the typewriter key clicks. Sounds are
// MP3 files below "./Assets/Audio", named by their path there without ".mp3";
// the current directory is the game's folder.

#include "game_media/Tav.Audio.h"

#include <QString>

#include <array>

// The launcher's sound switch; while false every play or stop request is
// ignored and nothing is opened.
extern bool SoundEnabled;

// Long sounds that callers address and watch (channel 0 the background hum,
// channel 1 the music; 2..5 are spare).
extern std::array<TAudioPlayer, 6> Channels;
// Short effects that may overlap.
extern std::array<TAudioPlayer, 6> EffectPlayers;

// Plays Name on Channel, or stops a playing channel when Name is empty (a
// paused one is left alone). False when sound is off or the file is missing.
bool PlayAudio(const QString& Name, int Channel, bool Loop = false);
// PlayAudio on channel 1 with the name below "/music/".
bool PlayMusic(const QString& Name, bool Loop = false);
// Plays a one-shot effect on the first free pool player; dropped when all six
// are busy.
void PlaySound(const QString& Name);
void PlayBeep();
// One of the eight key clicks, chosen at random.
void PlayKeyClick();

// Program start-up: opens the system's default output at 48000 Hz.
void InitializeEngineAudio();
// Program shutdown: closes every player, then releases the audio library.
void FinalizeEngineAudio();
