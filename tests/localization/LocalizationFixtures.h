#pragma once
// Small translation packages built in memory, and a reader that counts what
// the manager asks of it.

#include "localization/Tav.Languages.AppLocalizations.h"
#include "support/QtPrinters.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace Fixtures {

// A locbin page: each pair as key and value, lengths in UTF-16 code units.
QByteArray Locbin(const QList<QPair<QString, QString>>& entries);

// A ZIP archive holding the given entries in this order, deflated.
QByteArray Zip(const QList<QPair<QString, QByteArray>>& entries);

// Hands every request to an inner reader and remembers it. When CutShort is
// set, the next page read has its last byte removed.
class CountingReader : public TLanguageManagerReader {
public:
    explicit CountingReader(std::unique_ptr<TLanguageManagerReader> inner)
        : FInner(std::move(inner))
    {
    }
    std::unique_ptr<QIODevice> ReadPage(const QString& PageName, TLanguageISO639 Language) override;
    QList<TLanguageISO639> GetLanguages() override { return FInner->GetLanguages(); }

    QList<QString> Requests; // "<code>/<page>"
    bool CutShort = false;

private:
    std::unique_ptr<TLanguageManagerReader> FInner;
};

} // namespace Fixtures
