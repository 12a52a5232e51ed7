#pragma once
// Shared bits of the sound and video tests: the fixture files, damaged
// copies of a camera feed, and a wait that polls instead of sleeping a fixed
// time.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

#include "support/Waiting.h"

#include <chrono>
#include <functional>
#include <thread>

namespace AudioTest {

using TestSupport::WaitFor;

inline QString fixture(const char* name)
{
    return QStringLiteral(TAV_SOURCE_DIR "/tests/game_media/data/") + QString::fromLatin1(name);
}

inline QByteArray fixture8(const char* name)
{
    return fixture(name).toUtf8();
}

// One of the game's own feeds: its header (moov) comes before its pictures.
inline QByteArray shippedFeed()
{
    QFile file(QStringLiteral(TAV_SOURCE_DIR "/resources/game/Assets/Video/cameras/cam_4.mp4"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Where the pictures (the payload of the top-level "mdat" box) begin; -1
// when there is no such box.
inline qsizetype picturesStart(const QByteArray& mp4)
{
    qsizetype at = 0;
    while (at + 8 <= mp4.size()) {
        const quint32 size = qFromBigEndian<quint32>(mp4.constData() + at);
        if (mp4.mid(at + 4, 4) == "mdat")
            return at + 8;
        if (size < 8)
            return -1;
        at += size;
    }
    return -1;
}

// A feed whose header is whole but whose pictures are cut off.
inline QByteArray feedCutAfterHeader()
{
    const QByteArray feed = shippedFeed();
    const qsizetype pictures = picturesStart(feed);
    return pictures > 0 ? feed.left(pictures + 64) : QByteArray();
}

inline void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace AudioTest
