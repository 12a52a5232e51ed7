#pragma once
// Shared bits of the sound tests: the fixture files and a wait that polls
// instead of sleeping a fixed time.

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <thread>

namespace AudioTest {

inline QString fixture(const char* name)
{
    return QStringLiteral(TAV_SOURCE_DIR "/tests/game_media/data/") + QString::fromLatin1(name);
}

inline QByteArray fixture8(const char* name)
{
    return fixture(name).toUtf8();
}

// Polls `done` every 5 ms for at most `limit`; true when it came true.
inline bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(3))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

inline void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace AudioTest
