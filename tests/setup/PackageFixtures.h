#pragma once
// Small game packages and installers built by the tests: ZIP archives with
// chosen entries (stored or deflated), damaged on purpose where needed, and
// copies of Setup that carry them.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QString>

#include <zip.h>

namespace TestPackages {

struct ZipEntry {
    QString name;
    QByteArray data;
    bool stored = false; // else deflated
};

// Writes a ZIP archive; false when libzip refuses.
inline bool WriteZip(const QString& path, const QList<ZipEntry>& entries)
{
    QDir().mkpath(QFileInfo(path).path());
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    for (const ZipEntry& entry : entries) {
        zip_source_t* source = zip_source_buffer(archive, entry.data.constData(), zip_uint64_t(entry.data.size()), 0);
        const QByteArray name = entry.name.toUtf8();
        const zip_int64_t index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
        zip_set_file_compression(archive, zip_uint64_t(index), entry.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    return zip_close(archive) == 0;
}

// Flips one byte in the middle of the first occurrence of needle in the
// file: in a stored entry that leaves a readable archive whose CRC no longer
// matches the data.
inline bool DamageFile(const QString& path, const QByteArray& needle)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = file.readAll();
    const qsizetype at = bytes.indexOf(needle);
    if (at < 0)
        return false;
    bytes[at + needle.size() / 2] = char(bytes[at + needle.size() / 2] ^ 0x5a);
    file.seek(0);
    return file.write(bytes) == bytes.size();
}

// Bytes that deflate cannot shrink and that occur once.
inline QByteArray Noise(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 x = seed * 2654435761u + 1;
    for (qsizetype i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes[i] = char(x >> 24);
    }
    return bytes;
}

// A copy of Setup (its raw program and the real resources) with payload as
// its game package; a null payload leaves the package out, as withLicence
// false leaves out the licence. Returns the error output of the packer,
// empty on success.
inline QString PackSetup(const QString& output, const QString& payload, bool withLicence = true)
{
    const QString build = QFileInfo(QStringLiteral(TAV_BIN_DIR)).path();
    QStringList arguments{output, build + "/raw/Setup", "LOCALIZATIONS=" + build + "/localizations/setup.zip",
                          "R9E9F74891C904684B525D913031D94F1=" + build + "/bin/Uninstall",
                          "APPLOGO=" + QStringLiteral(TAV_SOURCE_DIR) + "/resources/wizard/applogo.png"};
    if (withLicence)
        arguments << "R58E33364847B4ED5A99F20273D25699A=" + QStringLiteral(TAV_SOURCE_DIR) + "/resources/licence/licence.txt";
    const QString font = QStringLiteral(TAV_SOURCE_DIR) + "/resources/fonts/SegoeIcons.ttf";
    if (QFile::exists(font))
        arguments << "FONT_SEGOE=" + font;
    if (!payload.isEmpty())
        arguments << "RC270A2F0E5C44820AB5E4419167B3486=" + payload;
    QDir().mkpath(QFileInfo(output).path());
    QProcess packer;
    packer.start(QStringLiteral(TAV_TOOLS_DIR) + "/tav_rcembed", arguments);
    packer.waitForFinished(60000);
    if (packer.exitStatus() != QProcess::NormalExit || packer.exitCode() != 0)
        return QString::fromUtf8(packer.readAllStandardError()) + " (packer failed)";
    return {};
}

} // namespace TestPackages
