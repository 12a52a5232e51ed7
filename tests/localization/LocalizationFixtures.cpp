/*
 * Builds translation packages for the tests: key and value pairs become locbin bytes, and named
 * byte arrays become a ZIP archive that is written to a temporary folder and read back. The
 * counting reader sits between a manager and a real reader, so a test can see which pages were
 * requested and damage one of them.
 */
#include "LocalizationFixtures.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <zip.h>

#include <stdexcept>

namespace Fixtures {

namespace {

// The length prefix counts UTF-16 code units, not bytes: "ab" gives 02 00 00 00 61 00 62 00.
void AppendString(QByteArray& bytes, const QString& text)
{
    char length[4];
    qToLittleEndian<qint32>(qint32(text.size()), length);
    bytes.append(length, 4);
    for (QChar c : text) {
        char unit[2];
        qToLittleEndian<char16_t>(c.unicode(), unit);
        bytes.append(unit, 2);
    }
}

} // namespace

QByteArray Locbin(const QList<QPair<QString, QString>>& entries)
{
    // There is no header, record count or end mark, so an empty list gives zero bytes.
    QByteArray bytes;
    for (const auto& [key, value] : entries) {
        AppendString(bytes, key);
        AppendString(bytes, value);
    }
    return bytes;
}

QByteArray Zip(const QList<QPair<QString, QByteArray>>& entries)
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("package.zip")));
    int error = 0;
    zip_t* archive = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        throw std::runtime_error("cannot create a test archive");
    // libzip copies the data only when the archive is closed, so keep it alive until then.
    QList<QByteArray> contents;
    for (const auto& [name, data] : entries)
        contents.append(data);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // The last argument, 0, tells libzip not to free the buffer; contents stays its owner.
        zip_source_t* source = zip_source_buffer(archive, contents[i].constData(), contents[i].size(), 0);
        const zip_int64_t index =
            zip_file_add(archive, entries[i].first.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        // ZIP_FL_OVERWRITE is not passed, so an exact duplicate name fails here, while names
        // differing in case can coexist.
        if (index < 0)
            throw std::runtime_error("cannot add a test archive entry");
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 0);
    }
    if (zip_close(archive) != 0)
        throw std::runtime_error("cannot write a test archive");
    QFile file(dir.filePath(QStringLiteral("package.zip")));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

std::unique_ptr<QIODevice> CountingReader::ReadPage(const QString& PageName, TLanguageISO639 Language)
{
    // Recorded before the inner reader is asked, so requests for absent pages are listed too.
    Requests.append(LanguageCodeText(Language) + u'/' + PageName);
    std::unique_ptr<QIODevice> page = FInner->ReadPage(PageName, Language);
    if (!page || !CutShort)
        return page;
    // Cleared only once a page was found; a request for an absent page leaves the cut pending.
    CutShort = false;
    QByteArray bytes = page->readAll();
    bytes.chop(1);
    auto shortened = std::make_unique<QBuffer>();
    shortened->setData(bytes);
    shortened->open(QIODevice::ReadOnly);
    return shortened;
}

} // namespace Fixtures
