#pragma once
// The language manager: turns a (key, page) pair into the text of the chosen
// language, reading pages lazily from a translation package and keeping every
// page it has read.
//
// A package is a ZIP archive. Its root entries ("en.locbin") say which
// languages it has; "<code>/<page>.locbin" holds one page of one language. A
// page (locbin) is a run of strings, each a signed 32-bit little-endian count
// N of UTF-16 code units followed by those 2*N bytes; strings pair up as key
// and value. There is no header, count or terminator.

#include "localization/Tav.Languages.h"

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>

#include <memory>
#include <stdexcept>

struct zip;

namespace Platform {
class ResourceFile;
}

class ELanguageError : public std::runtime_error {
public:
    explicit ELanguageError(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }
    QString Message() const { return QString::fromUtf8(what()); }
};

// A page that cannot be read: its bytes end inside a record, a record
// announces a negative length, or its archive entry is damaged.
class ELanguageReadError : public ELanguageError {
public:
    using ELanguageError::ELanguageError;
};

template <typename T>
struct TListID {
    QString ID;
    T Value;
};

using TLanguagePage = QList<TListID<QString>>;

// The key/value pairs of a locbin page in stored order. Throws ELanguageReadError.
TLanguagePage ReadLocbinRecords(QIODevice& stream);
// A page as the manager keeps it: the records ordered by key (ordinal, case-sensitive).
void ReadLocbinPage(QIODevice& stream, TLanguagePage& page);

class TLanguageManagerReader {
public:
    virtual ~TLanguageManagerReader() = default;

    // The page's bytes as a new stream positioned at 0, or nullptr when the
    // package lacks it. PageName "*" is the language's root entry.
    virtual std::unique_ptr<QIODevice> ReadPage(const QString& PageName, TLanguageISO639 Language) = 0;
    // The package's languages, in archive order.
    virtual QList<TLanguageISO639> GetLanguages() = 0;
};

// A package held in memory, compressed; an entry is inflated when it is read.
class TLanguageManagerZipReader : public TLanguageManagerReader {
public:
    // Throws ELanguageError when data is not a readable ZIP archive.
    explicit TLanguageManagerZipReader(QByteArray data);
    ~TLanguageManagerZipReader() override;
    TLanguageManagerZipReader(const TLanguageManagerZipReader&) = delete;
    TLanguageManagerZipReader& operator=(const TLanguageManagerZipReader&) = delete;

    std::unique_ptr<QIODevice> ReadPage(const QString& PageName, TLanguageISO639 Language) override;
    QList<TLanguageISO639> GetLanguages() override;

    // The names of the archive's entries, in archive order.
    QList<QString> EntryNames() const;

protected:
    TLanguageManagerZipReader() = default;
    void OpenArchive(QByteArray data);

private:
    // Case-insensitive for ASCII letters, "\" counting as "/"; the first match wins.
    qint64 FindEntry(const QString& name) const;

    QByteArray FData;
    zip* FZipFile = nullptr;
};

// The package stored as a named raw-data resource of an executable. Its
// bytes are read once and stay in memory, compressed, with the archive.
class TLanguageManagerResourceReader : public TLanguageManagerZipReader {
public:
    // A resource of the running program's own file.
    explicit TLanguageManagerResourceReader(const QString& ResourceName);
    // A resource of any packed executable.
    TLanguageManagerResourceReader(const QString& ResourceName, const Platform::ResourceFile& file);
};

class TLanguageManagerClass {
public:
    virtual ~TLanguageManagerClass() = default;

    // The manager owns the reader and frees the one it had.
    virtual void SetReader(std::unique_ptr<TLanguageManagerReader> reader) = 0;
    virtual TLanguageManagerReader* GetReader() const = 0;
    virtual TLanguageISO639 GetLanguage() const = 0;
    // The text, or an empty text when it is missing.
    virtual QString StringN(const QString& AString, const QString& APage) = 0;
    // The text, or the markup "[[page@key]]" when it is missing.
    virtual QString Str(const QString& AString, const QString& APage) = 0;

    QString S(const QString& AString, const QString& APage) { return Str(AString, APage); }
    QString SN(const QString& AString, const QString& APage) { return StringN(AString, APage); }

    // A text that is exactly one markup "[[page@key]]" becomes S(key, page);
    // returns whether it was markup. A missing text gives back the same
    // markup, so applying it again changes nothing.
    bool ParseStrInplace(QString& AString);
    QString ParseStr(QString AString);
    // Replaces every markup embedded in the text.
    QString ParseStrAll(QString AString);
};

class TLanguageManager : public TLanguageManagerClass {
public:
    explicit TLanguageManager(TLanguageISO639 ALanguage);

    void SetReader(std::unique_ptr<TLanguageManagerReader> reader) override;
    TLanguageManagerReader* GetReader() const override { return FReader; }
    TLanguageISO639 GetLanguage() const override { return FLanguage; }
    QString StringN(const QString& AString, const QString& APage) override;
    QString Str(const QString& AString, const QString& APage) override;

    // Value is empty unless the result is true. Throws when the page has to be
    // read and there is no reader or its bytes are cut short.
    bool TryStringN(const QString& AString, const QString& APage, QString& Value);
    void InitializePage(const QString& APage);

private:
    friend class TLanguageManagerWithFallback;
    // Uses a reader that someone else owns.
    void ShareReader(TLanguageManagerReader* reader);
    const TLanguagePage* FindPage(const QString& APage) const;

    TLanguageISO639 FLanguage;
    std::unique_ptr<TLanguageManagerReader> FOwnedReader;
    TLanguageManagerReader* FReader = nullptr;
    QList<TListID<TLanguagePage>> FFile;
};

// Texts of the primary language, English (or another fallback) where it lacks them.
class TLanguageManagerWithFallback : public TLanguageManagerClass {
public:
    TLanguageManagerWithFallback(TLanguageISO639 ALanguage, TLanguageISO639 ALanguageFallback);

    // Both inner managers read through this one reader; this manager owns it.
    void SetReader(std::unique_ptr<TLanguageManagerReader> reader) override;
    TLanguageManagerReader* GetReader() const override { return FReader.get(); }
    TLanguageISO639 GetLanguage() const override { return FPrimary->GetLanguage(); }
    TLanguageISO639 GetFallbackLanguage() const { return FFallback->GetLanguage(); }
    QString StringN(const QString& AString, const QString& APage) override;
    QString Str(const QString& AString, const QString& APage) override;

private:
    // Declared first so that it outlives the inner managers that borrow it.
    std::unique_ptr<TLanguageManagerReader> FReader;
    std::unique_ptr<TLanguageManager> FPrimary;
    std::unique_ptr<TLanguageManager> FFallback;
};
