// tav_mkpayload: packs the game package that Setup carries.
//
//   tav_mkpayload --output FILE [--level N] NAME=PATH...
//
// A PATH that is a file becomes the entry NAME; a folder adds every file
// below it as NAME/<relative path>, in byte order of those paths. Entry names
// use "/". Every entry is deflated, its name flagged as UTF-8 and "made by"
// system 0, with no folder entries and no archive comment; the package
// carries no permissions, so Setup decides them when it unpacks. Files are
// streamed through a small buffer, so packages of any size take little memory.
#include <minizip/zip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Entry {
    std::string Name;
    fs::path Source;
};

struct Options {
    fs::path Output;
    int Level = Z_DEFAULT_COMPRESSION;
    std::vector<Entry> Entries;
};

bool AddSource(const std::string& name, const fs::path& source, std::vector<Entry>& entries)
{
    std::error_code error;
    if (fs::is_regular_file(source, error)) {
        entries.push_back({name, source});
        return true;
    }
    if (!fs::is_directory(source, error)) {
        std::cerr << "tav_mkpayload: " << source << " is neither a file nor a folder\n";
        return false;
    }
    std::vector<Entry> tree;
    for (const fs::directory_entry& item : fs::recursive_directory_iterator(source)) {
        if (item.is_regular_file())
            tree.push_back({name + "/" + fs::relative(item.path(), source).generic_string(), item.path()});
    }
    std::sort(tree.begin(), tree.end(), [](const Entry& a, const Entry& b) { return a.Name < b.Name; });
    entries.insert(entries.end(), tree.begin(), tree.end());
    return true;
}

bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--output" && i + 1 < argc) {
            options.Output = argv[++i];
        } else if (argument == "--level" && i + 1 < argc) {
            options.Level = std::stoi(argv[++i]);
        } else {
            const size_t equals = argument.find('=');
            if (equals == std::string::npos || equals == 0)
                return false;
            if (!AddSource(argument.substr(0, equals), argument.substr(equals + 1), options.Entries))
                return false;
        }
    }
    return !options.Output.empty() && !options.Entries.empty();
}

zip_fileinfo FileInfo(const fs::path& source)
{
    zip_fileinfo info {};
    std::error_code error;
    const auto written = fs::last_write_time(source, error);
    std::time_t time = 0;
    if (!error)
        time = std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(written));
    std::tm local {};
    localtime_r(&time, &local);
    // DOS dates start in 1980.
    if (local.tm_year < 80) {
        local = std::tm {};
        local.tm_year = 80;
        local.tm_mday = 1;
    }
    info.tmz_date.tm_sec = unsigned(local.tm_sec);
    info.tmz_date.tm_min = unsigned(local.tm_min);
    info.tmz_date.tm_hour = unsigned(local.tm_hour);
    info.tmz_date.tm_mday = unsigned(local.tm_mday);
    info.tmz_date.tm_mon = unsigned(local.tm_mon);
    info.tmz_date.tm_year = unsigned(local.tm_year + 1900);
    return info;
}

bool AddEntry(zipFile zip, const Entry& entry, int level, std::vector<char>& buffer)
{
    std::ifstream in(entry.Source, std::ios::binary);
    if (!in) {
        std::cerr << "tav_mkpayload: cannot read " << entry.Source << "\n";
        return false;
    }
    const zip_fileinfo info = FileInfo(entry.Source);
    const int versionMadeBy = 0;
    const uLong utf8NameFlag = 1 << 11;
    const int zip64 = fs::file_size(entry.Source) >= 0xffffffffu ? 1 : 0;
    if (zipOpenNewFileInZip4_64(zip, entry.Name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, level, 0,
            -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr, 0, versionMadeBy, utf8NameFlag, zip64)
        != ZIP_OK)
        return false;
    bool ok = true;
    while (ok && in) {
        in.read(buffer.data(), std::streamsize(buffer.size()));
        if (in.gcount() > 0)
            ok = zipWriteInFileInZip(zip, buffer.data(), unsigned(in.gcount())) == ZIP_OK;
    }
    ok = ok && !in.bad();
    return zipCloseFileInZip(zip) == ZIP_OK && ok;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::cerr << "usage: tav_mkpayload --output FILE [--level N] NAME=PATH...\n";
        return 2;
    }

    // Written beside the output and renamed, so a failed run leaves no half package.
    const fs::path partial = options.Output.string() + ".partial";
    std::error_code error;
    fs::create_directories(options.Output.parent_path(), error);
    zipFile zip = zipOpen64(partial.c_str(), APPEND_STATUS_CREATE);
    bool ok = zip != nullptr;
    std::vector<char> buffer(1 << 20);
    for (const Entry& entry : options.Entries) {
        if (!ok)
            break;
        ok = AddEntry(zip, entry, options.Level, buffer);
    }
    if (zip)
        ok = zipClose(zip, nullptr) == ZIP_OK && ok;
    if (ok)
        fs::rename(partial, options.Output, error);
    if (!ok || error) {
        fs::remove(partial, error);
        std::cerr << "tav_mkpayload: could not write " << options.Output << "\n";
        return 1;
    }
    return 0;
}
