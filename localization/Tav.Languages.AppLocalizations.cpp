/*
 * Looks up texts by page and key in a ZIP package held in memory. A lookup goes through Str or
 * StringN to TryStringN, which searches the pages cached so far; on a miss the reader inflates the
 * page's entry and the locbin functions turn its bytes into sorted records. The manager with a
 * fallback runs two such managers over one shared reader. A reader must be set before the first
 * lookup. A missing page or key is an ordinary result, whereas damaged data throws.
 */
#include "localization/Tav.Languages.AppLocalizations.h"

#include "platform/Resources.h"

#include <QBuffer>
#include <QtEndian>

#include <zip.h>

#include <algorithm>

// ---------------------------------------------------------------------------
// locbin pages

namespace {

[[noreturn]] void ThrowCutShort()
{
    throw ELanguageReadError(QStringLiteral("Stream read error: the page ends inside a record."));
}

// Reads one string and leaves the stream just behind it. "Hi" is stored as 02 00 00 00 48 00 69
// 00: count 2, then four bytes of text. A count of 0 gives an empty string.
QString ReadLocbinString(QIODevice& stream)
{
    char lengthBytes[4];
    if (stream.read(lengthBytes, 4) != 4)
        ThrowCutShort();
    const qint32 length = qFromLittleEndian<qint32>(lengthBytes);
    // Tested first because a negative count would pass the size check below.
    if (length < 0)
        throw ELanguageReadError(
            QStringLiteral("Stream read error: a record has the negative length %1.").arg(length));
    // Checked before reading so that a damaged length cannot ask for gigabytes.
    if (qint64(length) * 2 > stream.size() - stream.pos())
        ThrowCutShort();
    // Doubled in 64 bits, since twice a large 32-bit count overflows 32 bits.
    const QByteArray bytes = stream.read(qint64(length) * 2);
    if (bytes.size() != qint64(length) * 2)
        ThrowCutShort();
    QString text(length, Qt::Uninitialized);
    qFromLittleEndian<char16_t>(bytes.constData(), length, text.data());
    return text;
}

} // namespace

TLanguagePage ReadLocbinRecords(QIODevice& stream)
{
    TLanguagePage records;
    if (!stream.seek(0))
        ThrowCutShort();
    // An empty stream gives no records. A key without a value throws, because reading the value
    // then starts at the end of the stream.
    while (stream.pos() < stream.size()) {
        QString key = ReadLocbinString(stream);
        QString value = ReadLocbinString(stream);
        records.append({std::move(key), std::move(value)});
    }
    return records;
}

void ReadLocbinPage(QIODevice& stream, TLanguagePage& page)
{
    // Emptied first, so that a throw while reading leaves no old records in page.
    page.clear();
    page = ReadLocbinRecords(stream);
    // Stable, so that of two equal keys the first stored stays the one found.
    std::stable_sort(page.begin(), page.end(),
        [](const TListID<QString>& a, const TListID<QString>& b) { return a.ID < b.ID; });
}

// ---------------------------------------------------------------------------
// Readers

namespace {

// Entry names compare with ASCII letters case-folded and "\" read as "/".
QString EntryKey(QString name)
{
    // "DE\Main.locbin" becomes "de/main.locbin". Letters outside ASCII stay as they are.
    for (QChar& c : name) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
        else if (c == u'\\')
            c = u'/';
    }
    return name;
}

QString EntryName(zip* archive, zip_uint64_t index)
{
    const char* name = zip_get_name(archive, index, ZIP_FL_ENC_GUESS);
    // An entry without a readable name counts as an empty name, which matches no page.
    return name ? QString::fromUtf8(name) : QString();
}

} // namespace

TLanguageManagerZipReader::TLanguageManagerZipReader(QByteArray data)
{
    OpenArchive(std::move(data));
}

TLanguageManagerZipReader::~TLanguageManagerZipReader()
{
    // Closes the archive without writing. This body runs before FData is destroyed, so the bytes
    // are still there while libzip lets go of them. The pointer is null when a derived constructor
    // threw before the archive was open.
    if (FZipFile)
        zip_discard(FZipFile);
}

void TLanguageManagerZipReader::OpenArchive(QByteArray data)
{
    // Stored before opening because libzip borrows these bytes instead of copying them: FData must
    // stay unchanged as long as FZipFile is open.
    FData = std::move(data);
    zip_error_t error;
    zip_error_init(&error);
    // libzip takes zero bytes for a new, empty archive; a package is never that.
    if (FData.isEmpty())
        zip_error_set(&error, ZIP_ER_NOZIP, 0);
    else if (zip_source_t* source = zip_source_buffer_create(FData.constData(), FData.size(), 0, &error)) {
        // On success the archive owns the source; on failure it still belongs to the caller and
        // has to be freed here.
        FZipFile = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
        if (!FZipFile)
            zip_source_free(source);
    }
    if (!FZipFile) {
        // Copied before zip_error_fini, which frees what the message may point to.
        const QString reason = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        throw ELanguageError(QStringLiteral("The language package is not a readable ZIP archive: %1.").arg(reason));
    }
    zip_error_fini(&error);
}

QList<QString> TLanguageManagerZipReader::EntryNames() const
{
    QList<QString> names;
    const zip_int64_t count = zip_get_num_entries(FZipFile, 0);
    for (zip_int64_t i = 0; i < count; ++i)
        names.append(EntryName(FZipFile, zip_uint64_t(i)));
    return names;
}

qint64 TLanguageManagerZipReader::FindEntry(const QString& name) const
{
    const QString wanted = EntryKey(name);
    const zip_int64_t count = zip_get_num_entries(FZipFile, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        if (EntryKey(EntryName(FZipFile, zip_uint64_t(i))) == wanted)
            return i;
    }
    return -1;
}

std::unique_ptr<QIODevice> TLanguageManagerZipReader::ReadPage(const QString& PageName, TLanguageISO639 Language)
{
    const QString code = LanguageCodeText(Language);
    // For German, the page "Main" is looked for as "de/Main.locbin" and "*" as "de.locbin".
    const QString name = PageName == u"*" ? code + QStringLiteral(".locbin")
                                          : code + u'/' + QStringLiteral("%1.locbin").arg(PageName);
    const qint64 index = FindEntry(name);
    // A missing entry is not an error: the manager caches it as an empty page. Failures after this
    // point throw instead.
    if (index < 0)
        return nullptr;

    zip_file_t* file = zip_fopen_index(FZipFile, zip_uint64_t(index), 0);
    if (!file)
        throw ELanguageReadError(QStringLiteral("The language package entry \"%1\" could not be opened: %2.")
                                     .arg(name, QString::fromUtf8(zip_strerror(FZipFile))));
    QByteArray bytes;
    char chunk[16384];
    zip_int64_t got;
    while ((got = zip_fread(file, chunk, sizeof chunk)) > 0)
        bytes.append(chunk, got);
    // A damaged entry (bad deflate data, CRC mismatch) shows only here, at its end.
    const QString failure = got < 0 ? QString::fromUtf8(zip_file_strerror(file)) : QString();
    // Closed only now because the error text above belongs to the open file.
    zip_fclose(file);
    if (got < 0)
        throw ELanguageReadError(
            QStringLiteral("The language package entry \"%1\" could not be read: %2.").arg(name, failure));

    auto stream = std::make_unique<QBuffer>();
    stream->setData(bytes);
    stream->open(QIODevice::ReadOnly);
    return stream;
}

QList<TLanguageISO639> TLanguageManagerZipReader::GetLanguages()
{
    QList<TLanguageISO639> languages;
    for (const QString& name : EntryNames()) {
        // Entries inside a folder are pages, not language markers.
        if (name.contains(u'/') || name.contains(u'\\'))
            continue;
        const qsizetype dot = name.lastIndexOf(u'.');
        const QString base = dot < 0 ? name : name.left(dot);
        // "en.locbin" gives "en" and so English. The comparison is case-sensitive and uses the
        // first two characters of the name.
        const TLanguageISO639 language = LanguageFromText(base);
        if (language != ISO_xx && !languages.contains(language))
            languages.append(language);
    }
    return languages;
}

TLanguageManagerResourceReader::TLanguageManagerResourceReader(const QString& ResourceName)
    : TLanguageManagerResourceReader(ResourceName, Platform::ResourceFile::own())
{
}

TLanguageManagerResourceReader::TLanguageManagerResourceReader(
    const QString& ResourceName, const Platform::ResourceFile& file)
{
    std::unique_ptr<QIODevice> stream = file.open(ResourceName);
    QByteArray data;
    if (stream)
        data = stream->readAll();
    // A failed read shows only as fewer bytes than the stream's size. The null test comes first,
    // so that size() is not called on a missing stream.
    if (!stream || data.size() != stream->size())
        throw ELanguageError(QStringLiteral("Language resource could not be opened.\r\"%1\"").arg(ResourceName));
    OpenArchive(std::move(data));
}

// ---------------------------------------------------------------------------
// Managers

bool TLanguageManagerClass::ParseStrInplace(QString& AString)
{
    if (AString.size() < 4 || !AString.startsWith(u"[[") || !AString.endsWith(u"]]"))
        return false;
    const QString inner = AString.mid(2, AString.size() - 4);
    const qsizetype at = inner.indexOf(u'@');
    if (at < 0)
        return false;
    // The markup names the page first, S takes the key first: "[[Main@Ok]]" has the inner text
    // "Main@Ok", at is 4, and the call is S("Ok", "Main"). Splitting at the first "@" lets a key
    // contain one, but not a page name.
    AString = S(inner.mid(at + 1), inner.left(at));
    return true;
}

QString TLanguageManagerClass::ParseStr(QString AString)
{
    ParseStrInplace(AString);
    return AString;
}

QString TLanguageManagerClass::ParseStrAll(QString AString)
{
    qsizetype position = 0;
    for (;;) {
        const qsizetype start = AString.indexOf(u"[[", position);
        if (start < 0)
            break;
        const qsizetype end = AString.indexOf(u"]]", start);
        if (end < 0)
            break;
        // In "a [[P@K]] b" start is 2 and end is 7, so the piece is 7 long. If its text is "yes",
        // the search goes on at 2 + 3 = 5. A piece without "@" stays as it is and is stepped over.
        const qsizetype length = end + 2 - start;
        QString piece = AString.mid(start, length);
        ParseStrInplace(piece);
        AString.replace(start, length, piece);
        // Inserted text is not scanned again.
        position = start + piece.size();
    }
    return AString;
}

TLanguageManager::TLanguageManager(TLanguageISO639 ALanguage)
    : FLanguage(ALanguage)
{
}

void TLanguageManager::SetReader(std::unique_ptr<TLanguageManagerReader> reader)
{
    // Pages already cached in FFile are kept; the new reader serves pages not asked for before.
    FOwnedReader = std::move(reader);
    FReader = FOwnedReader.get();
}

void TLanguageManager::ShareReader(TLanguageManagerReader* reader)
{
    // Drops a reader owned so far. The shared one must outlive its use here.
    FOwnedReader.reset();
    FReader = reader;
}

// The pointer leads into FFile, and appending a page may move the elements, so do not keep it
// across InitializePage. Names compare exactly here: "main" and "Main" are cached as two pages.
const TLanguagePage* TLanguageManager::FindPage(const QString& APage) const
{
    for (const TListID<TLanguagePage>& page : FFile) {
        if (page.ID == APage)
            return &page.Value;
    }
    return nullptr;
}

bool TLanguageManager::TryStringN(const QString& AString, const QString& APage, QString& Value)
{
    Value.clear();
    const TLanguagePage* page = FindPage(APage);
    if (!page) {
        InitializePage(APage);
        // Not null now, since InitializePage either appended the page or threw.
        page = FindPage(APage);
    }
    for (const TListID<QString>& entry : *page) {
        if (entry.ID == AString) {
            Value = entry.Value;
            return true;
        }
    }
    return false;
}

// Does not check for a cached copy: a second call for the same page would append one that FindPage
// never reaches. Call it after a miss.
void TLanguageManager::InitializePage(const QString& APage)
{
    if (!FReader)
        throw ELanguageError(QStringLiteral("There is no language reader assigned."));
    TLanguagePage page;
    // A page the package lacks is cached empty, so it is asked for only once;
    // a page cut short throws before it is cached, so the next lookup retries.
    if (std::unique_ptr<QIODevice> stream = FReader->ReadPage(APage, FLanguage); stream && stream->size() > 0)
        ReadLocbinPage(*stream, page);
    FFile.append({APage, std::move(page)});
}

QString TLanguageManager::StringN(const QString& AString, const QString& APage)
{
    QString value;
    TryStringN(AString, APage, value);
    return value;
}

QString TLanguageManager::Str(const QString& AString, const QString& APage)
{
    QString value;
    // A key stored with an empty text counts as found and gives that empty text, not the markup.
    if (TryStringN(AString, APage, value))
        return value;
    return QStringLiteral("[[") + APage + u'@' + AString + QStringLiteral("]]");
}

TLanguageManagerWithFallback::TLanguageManagerWithFallback(
    TLanguageISO639 ALanguage, TLanguageISO639 ALanguageFallback)
    : FPrimary(std::make_unique<TLanguageManager>(ALanguage))
    , FFallback(std::make_unique<TLanguageManager>(ALanguageFallback))
{
}

void TLanguageManagerWithFallback::SetReader(std::unique_ptr<TLanguageManagerReader> reader)
{
    // The raw pointers are taken before the move, which leaves reader null. The old reader is
    // freed by the last assignment, when neither inner manager points to it any more.
    FPrimary->ShareReader(reader.get());
    FFallback->ShareReader(reader.get());
    FReader = std::move(reader);
}

QString TLanguageManagerWithFallback::StringN(const QString& AString, const QString& APage)
{
    QString value;
    // The fallback's page is not even read when the primary language has the key.
    if (FPrimary->TryStringN(AString, APage, value) || FFallback->TryStringN(AString, APage, value))
        return value;
    return {};
}

QString TLanguageManagerWithFallback::Str(const QString& AString, const QString& APage)
{
    QString value;
    if (FPrimary->TryStringN(AString, APage, value))
        return value;
    // When the fallback lacks the key too, its Str builds the markup.
    return FFallback->Str(AString, APage);
}
