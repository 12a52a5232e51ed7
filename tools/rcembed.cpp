// rcembed OUT EXE NAME=FILE...
//
// Writes OUT as a copy of EXE followed by the named files and a resource
// directory. Layout after the executable's own bytes:
//
//   resource bytes, one after another, each starting on a 16-byte boundary
//   directory: per entry  u32 name length, UTF-8 name, u64 offset, u64 size
//   footer (32 bytes):    "TAVRSRC1", u64 directory offset, u64 directory size,
//                         u32 entry count, u32 zero
//
// All numbers are little-endian and offsets count from the start of the file,
// so a plain copy of the packed file keeps working. The reader is
// platform/Resources.cpp.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Entry {
    std::string name;
    uint64_t offset = 0;
    uint64_t size = 0;
};

[[noreturn]] void die(const std::string& what)
{
    std::fprintf(stderr, "rcembed: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(1);
}

void writeAll(int fd, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            die("write");
        }
        p += n;
        size -= size_t(n);
    }
}

// Appends the whole of path to out; the kernel copies where it can, so a
// payload of several hundred megabytes never passes through this process.
uint64_t appendFile(int out, const std::string& path)
{
    int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        die("open " + path);
    struct stat st {};
    if (::fstat(in, &st) != 0)
        die("stat " + path);
    uint64_t left = uint64_t(st.st_size);
    while (left > 0) {
        ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, left, 0);
        if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP))
            break;
        if (n < 0)
            die("copy " + path);
        if (n == 0)
            break;
        left -= uint64_t(n);
    }
    std::vector<char> buffer(1 << 20);
    while (left > 0) {
        ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0)
            die("read " + path);
        if (n == 0)
            break;
        writeAll(out, buffer.data(), size_t(n));
        left -= uint64_t(n);
    }
    if (left != 0) {
        errno = EIO;
        die("short read " + path);
    }
    ::close(in);
    return uint64_t(st.st_size);
}

template <typename T>
void putLE(std::string& out, T value)
{
    for (size_t i = 0; i < sizeof(T); ++i)
        out.push_back(char((uint64_t(value) >> (8 * i)) & 0xff));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: rcembed OUT EXE [NAME=FILE...]\n");
        return 2;
    }
    const std::string outPath = argv[1];
    const std::string tmpPath = outPath + ".tmp";
    int out = ::open(tmpPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0755);
    if (out < 0)
        die("create " + tmpPath);

    uint64_t position = appendFile(out, argv[2]);
    std::vector<Entry> entries;
    for (int i = 3; i < argc; ++i) {
        std::string arg = argv[i];
        size_t eq = arg.find('=');
        if (eq == std::string::npos || eq == 0) {
            std::fprintf(stderr, "rcembed: bad resource argument '%s'\n", arg.c_str());
            return 2;
        }
        static const char zeros[16] = {};
        uint64_t pad = (16 - position % 16) % 16;
        writeAll(out, zeros, size_t(pad));
        position += pad;
        Entry e;
        e.name = arg.substr(0, eq);
        e.offset = position;
        e.size = appendFile(out, arg.substr(eq + 1));
        position += e.size;
        entries.push_back(e);
    }

    std::string directory;
    for (const Entry& e : entries) {
        putLE<uint32_t>(directory, uint32_t(e.name.size()));
        directory += e.name;
        putLE<uint64_t>(directory, e.offset);
        putLE<uint64_t>(directory, e.size);
    }
    std::string footer = "TAVRSRC1";
    putLE<uint64_t>(footer, position);
    putLE<uint64_t>(footer, directory.size());
    putLE<uint32_t>(footer, uint32_t(entries.size()));
    putLE<uint32_t>(footer, 0);
    writeAll(out, directory.data(), directory.size());
    writeAll(out, footer.data(), footer.size());
    if (::close(out) != 0)
        die("close " + tmpPath);
    if (::rename(tmpPath.c_str(), outPath.c_str()) != 0)
        die("rename " + outPath);
    return 0;
}
