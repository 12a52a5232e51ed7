#pragma once
// Named raw-data resources carried by an executable file.
//
// The build appends resources to a linked program (tools/rcembed.cpp gives the
// layout). Names compare without regard to letter case. Readers get a
// read-only stream over the resource's byte range, so a payload of hundreds of
// megabytes is streamed from the file with a small buffer and never loaded.

#include <QIODevice>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace Platform {

struct ResourceEntry {
    QString name;
    qint64 offset = 0;
    qint64 size = 0;
};

class ResourceFile {
public:
    // The resources of the running program's own file.
    static const ResourceFile& own();

    // Reads the resource directory of any packed executable. A file without
    // resources (or one that cannot be read) simply has none.
    explicit ResourceFile(const QString& path);

    const QString& path() const { return FPath; }
    const QList<ResourceEntry>& entries() const { return FEntries; }
    std::optional<ResourceEntry> find(const QString& name) const;
    bool contains(const QString& name) const { return find(name).has_value(); }

    // A read-only, sequential and seekable stream over the resource's bytes;
    // nullptr when there is no resource of that name or the file cannot be opened.
    std::unique_ptr<QIODevice> open(const QString& name) const;

    // The whole resource in memory: for small resources only (logos, fonts, texts).
    std::optional<QByteArray> readAll(const QString& name) const;

    // Writes the resource to path, replacing a file there. Copies inside the
    // kernel where the file system allows, else through a small buffer.
    bool saveToFile(const QString& name, const QString& path) const;

private:
    QString FPath;
    QList<ResourceEntry> FEntries;
};

} // namespace Platform
