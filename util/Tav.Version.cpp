/*
 * Reads a version text into four numbers, writes them back and compares them. The header's
 * operators all rest on CompareTo, so equality and order agree.
 */
#include "util/Tav.Version.h"

#include <QStringList>

void TVersion::Parse(const QString& text)
{
    Clear();
    QStringList parts{text};
    // Only the first separator found splits the text: "1.2-3" gives "1" and "2-3", and the latter
    // reads as 0.
    for (QChar separator : {QLatin1Char('.'), QLatin1Char(','), QLatin1Char('-')}) {
        if (text.contains(separator)) {
            parts = text.split(separator);
            break;
        }
    }
    quint32* fields[] = {&Major, &Minor, &Maintenance, &Build};
    for (qsizetype i = 0; i < 4 && i < parts.size(); ++i) {
        bool ok = false;
        const uint value = parts.at(i).toUInt(&ok, 10);
        *fields[i] = ok ? value : 0;
    }
}

QString TVersion::ToString(const QString& separator) const
{
    return QString::number(Major) + separator + QString::number(Minor) + separator + QString::number(Maintenance)
        + separator + QString::number(Build);
}

int TVersion::CompareTo(const TVersion& other) const
{
    const quint32 mine[] = {Major, Minor, Maintenance, Build};
    const quint32 theirs[] = {other.Major, other.Minor, other.Maintenance, other.Build};
    for (int i = 0; i < 4; ++i) {
        // The first differing part decides: 1.10 against 1.9 compares 10 with 9 and gives 1.
        if (mine[i] != theirs[i])
            return mine[i] > theirs[i] ? 1 : -1;
    }
    return 0;
}
