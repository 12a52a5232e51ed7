#pragma once
// Writes small animated GIFs for tests: a four-colour palette, whole-canvas
// frames and a delay per frame. The LZW stream sends a clear code before
// every second pixel so the code width never grows past three bits; that is
// a valid stream every decoder reads, just not a compact one.

#include <QByteArray>
#include <QColor>
#include <QList>

struct GifFrame {
    QList<quint8> Pixels; // palette indices 0..3, row by row
    int DelayCs = 10; // hundredths of a second
};

inline QByteArray WriteGif(int width, int height, const QList<QColor>& palette, const QList<GifFrame>& frames,
    bool loopForever = false)
{
    QByteArray out("GIF89a");
    auto word = [&](int v) {
        out.append(char(v & 0xFF));
        out.append(char((v >> 8) & 0xFF));
    };
    word(width);
    word(height);
    out.append(char(0x91)); // global table of 4 colours
    out.append(char(0));
    out.append(char(0));
    for (int i = 0; i < 4; ++i) {
        const QColor c = i < palette.size() ? palette[i] : QColor(Qt::black);
        out.append(char(c.red()));
        out.append(char(c.green()));
        out.append(char(c.blue()));
    }
    if (loopForever) {
        out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16);
        word(0);
        out.append(char(0));
    }
    for (const GifFrame& frame : frames) {
        out.append("\x21\xF9\x04\x00", 4);
        word(frame.DelayCs);
        out.append(char(0));
        out.append(char(0));
        out.append(char(0x2C));
        word(0);
        word(0);
        word(width);
        word(height);
        out.append(char(0));
        out.append(char(2)); // minimum code size

        QByteArray data;
        quint32 bits = 0;
        int count = 0;
        auto put = [&](int code) {
            bits |= quint32(code) << count;
            count += 3;
            while (count >= 8) {
                data.append(char(bits & 0xFF));
                bits >>= 8;
                count -= 8;
            }
        };
        for (qsizetype i = 0; i < frame.Pixels.size(); ++i) {
            if (i % 2 == 0)
                put(4); // clear
            put(frame.Pixels[i]);
        }
        put(5); // end of information
        if (count > 0)
            data.append(char(bits & 0xFF));
        for (qsizetype i = 0; i < data.size(); i += 255) {
            const QByteArray block = data.mid(i, 255);
            out.append(char(block.size()));
            out.append(block);
        }
        out.append(char(0));
    }
    out.append(char(0x3B));
    return out;
}
