#pragma once
// The sample rates the audio library works with. One rule for every rate it
// is given or finds (a device, a push stream, a decoded file, a channel's
// playback rate): outside it a caller's typo or a file's lie would make the
// mixer resample absurd amounts of sound.

namespace Platform::Audio {

constexpr double kMinRate = 1;
constexpr double kMaxRate = 384000;

// Checked as the caller's own number type, before any narrowing: 0xFFFFFFFF
// is not -1.
inline bool validRate(double hz)
{
    return hz >= kMinRate && hz <= kMaxRate;
}

} // namespace Platform::Audio
