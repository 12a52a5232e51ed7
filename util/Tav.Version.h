#pragma once
// A four-part version number, compared part by part as unsigned numbers.

#include <QString>
#include <QtGlobal>

struct TVersion {
    quint32 Major = 0;
    quint32 Minor = 0;
    quint32 Maintenance = 0;
    quint32 Build = 0;

    TVersion() = default;
    TVersion(quint32 major, quint32 minor, quint32 maintenance, quint32 build)
        : Major(major), Minor(minor), Maintenance(maintenance), Build(build) {}
    // Parse(text).
    explicit TVersion(const QString& text) { Parse(text); }

    static TVersion Empty() { return {}; }
    void Clear() { *this = TVersion(); }
    bool IsEmpty() const { return *this == Empty(); }

    // The parts are separated by "." when the text holds one, else by ",",
    // else by "-"; without any the whole text is one part. The first four
    // parts are read as decimal numbers; further parts are ignored, missing
    // ones stay 0, and a part that is no 32-bit decimal number reads as 0.
    void Parse(const QString& text);

    // All four parts, joined by separator: "1.0.0.0".
    QString ToString(const QString& separator = QStringLiteral(".")) const;

    // 1 when this version is greater, -1 when smaller, 0 when equal.
    int CompareTo(const TVersion& other) const;
    bool NewerThan(const TVersion& other) const { return CompareTo(other) == 1; }
    bool OlderThan(const TVersion& other) const { return CompareTo(other) == -1; }

    friend bool operator==(const TVersion& a, const TVersion& b) { return a.CompareTo(b) == 0; }
    friend bool operator!=(const TVersion& a, const TVersion& b) { return a.CompareTo(b) != 0; }
    friend bool operator<(const TVersion& a, const TVersion& b) { return a.CompareTo(b) < 0; }
    friend bool operator<=(const TVersion& a, const TVersion& b) { return a.CompareTo(b) <= 0; }
    friend bool operator>(const TVersion& a, const TVersion& b) { return a.CompareTo(b) > 0; }
    friend bool operator>=(const TVersion& a, const TVersion& b) { return a.CompareTo(b) >= 0; }
};
