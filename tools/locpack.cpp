// tav_locpack: builds a program's translation package from its text sources.
//
//   tav_locpack --source DIR --languages de,en,... --pages DIALOGS,mainui,... --output FILE
//
// Sources are DIR/<lang>/<page>.txt: UTF-8 without byte-order mark, LF line
// ends. Blank lines and lines starting with "#" are ignored; every other line
// is key=value, the key running to the first "=", the value to the end of the
// line. In values \r, \n, \t and \\ stand for CR, LF, TAB and a backslash.
//
// English is the reference: every other language must have the same pages,
// the same keys in the same order, the same placeholders ("%s", "%S", in
// order) and the same CR LF line breaks in each text. Any difference fails the
// build with every problem listed, each naming the file, the language and the key.
//
// The package is a ZIP archive: language by language in the order given, the
// pages in the order given as "<lang>/<page>.locbin", then an empty root entry
// "<lang>.locbin" that marks the language as present. Every entry is deflated
// and carries the UTF-8 name flag; "version made by" is 0, and there are no
// extra fields, no comments and no meaningful dates (all 1980-01-01, so the
// output depends on the sources only).

#include <minizip/zip.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Entry {
    std::string Key;
    std::u16string Value;
    int Line = 0;
};

struct Page {
    fs::path File;
    std::vector<Entry> Entries;
};

// Problems are collected, not thrown, so a translator sees all of them at once.
class Problems {
public:
    void Add(const fs::path& file, int line, const std::string& text)
    {
        std::ostringstream out;
        out << file.string();
        if (line > 0)
            out << ':' << line;
        out << ": " << text;
        FList.push_back(out.str());
    }
    bool Empty() const { return FList.empty(); }
    void Print() const
    {
        for (const std::string& problem : FList)
            std::cerr << "tav_locpack: " << problem << '\n';
    }

private:
    std::vector<std::string> FList;
};

std::vector<std::string> SplitList(const std::string& text)
{
    std::vector<std::string> items;
    std::string item;
    std::istringstream in(text);
    while (std::getline(in, item, ','))
        if (!item.empty())
            items.push_back(item);
    return items;
}

// Strict UTF-8 to UTF-16: no overlong forms, no surrogates, nothing above U+10FFFF.
bool DecodeUtf8(const std::string& text, std::u16string& out)
{
    out.clear();
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = text[i];
        char32_t cp;
        size_t extra;
        if (lead < 0x80) {
            cp = lead;
            extra = 0;
        } else if ((lead & 0xE0) == 0xC0) {
            cp = lead & 0x1F;
            extra = 1;
        } else if ((lead & 0xF0) == 0xE0) {
            cp = lead & 0x0F;
            extra = 2;
        } else if ((lead & 0xF8) == 0xF0) {
            cp = lead & 0x07;
            extra = 3;
        } else {
            return false;
        }
        if (i + extra >= text.size())
            return false;
        for (size_t k = 1; k <= extra; ++k) {
            const unsigned char next = text[i + k];
            if ((next & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (next & 0x3F);
        }
        static const char32_t smallest[] = {0, 0x80, 0x800, 0x10000};
        if (cp < smallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
        i += extra + 1;
    }
    return true;
}

bool ValidKey(const std::string& key)
{
    return !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// Applies the four escapes; false (with the offending escape) for any other.
bool Unescape(const std::string& raw, std::string& out, std::string& bad)
{
    out.clear();
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\') {
            out.push_back(raw[i]);
            continue;
        }
        if (i + 1 == raw.size()) {
            bad = "\\ at the end of the line";
            return false;
        }
        switch (raw[++i]) {
        case 'r': out.push_back('\r'); break;
        case 'n': out.push_back('\n'); break;
        case 't': out.push_back('\t'); break;
        case '\\': out.push_back('\\'); break;
        default:
            bad = std::string("\\") + raw[i];
            return false;
        }
    }
    return true;
}

Page ReadSource(const fs::path& file, Problems& problems)
{
    Page page {file, {}};
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        problems.Add(file, 0, "cannot be read (every language needs every page)");
        return page;
    }
    std::set<std::string> keys;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (number == 1 && line.starts_with("\xEF\xBB\xBF")) {
            problems.Add(file, number, "starts with a byte-order mark; save it as UTF-8 without one");
            line.erase(0, 3);
        }
        if (line.find('\r') != std::string::npos) {
            problems.Add(file, number, "holds a raw CR (CR LF line ends?); use LF line ends and write \\r in values");
            continue;
        }
        if (line.empty() || line[0] == '#')
            continue;
        const size_t equals = line.find('=');
        if (equals == std::string::npos) {
            problems.Add(file, number, "is neither blank, a # comment nor key=value");
            continue;
        }
        Entry entry;
        entry.Key = line.substr(0, equals);
        entry.Line = number;
        if (!ValidKey(entry.Key)) {
            problems.Add(file, number, "key \"" + entry.Key + "\" is not made of a-z, 0-9 and _");
            continue;
        }
        std::string value, bad;
        if (!Unescape(line.substr(equals + 1), value, bad)) {
            problems.Add(file, number, "key \"" + entry.Key + "\": unknown escape " + bad
                    + " (only \\r, \\n, \\t and \\\\ exist)");
            continue;
        }
        if (!DecodeUtf8(value, entry.Value)) {
            problems.Add(file, number, "key \"" + entry.Key + "\": the text is not valid UTF-8");
            continue;
        }
        if (!keys.insert(entry.Key).second) {
            problems.Add(file, number, "key \"" + entry.Key + "\" appears twice");
            continue;
        }
        page.Entries.push_back(std::move(entry));
    }
    return page;
}

// The placeholders of a text in order: "%" and the character after it.
std::string Placeholders(const std::u16string& text)
{
    std::string found;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'%')
            continue;
        if (!found.empty())
            found += ' ';
        found += '%';
        if (i + 1 < text.size()) {
            const char16_t next = text[++i];
            found += next < 0x80 ? char(next) : '?';
        }
    }
    return found.empty() ? "none" : found;
}

// The line breaks of a text in order: CR LF pairs, and any lone CR or LF.
std::string LineBreaks(const std::u16string& text)
{
    std::string found;
    for (size_t i = 0; i < text.size(); ++i) {
        const char* brk = nullptr;
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            brk = "CR LF";
            ++i;
        } else if (text[i] == u'\r') {
            brk = "CR";
        } else if (text[i] == u'\n') {
            brk = "LF";
        }
        if (brk) {
            if (!found.empty())
                found += ", ";
            found += brk;
        }
    }
    return found.empty() ? "none" : found;
}

void CompareWithEnglish(const Page& english, const Page& page, const std::string& language, Problems& problems)
{
    const std::string tag = "[" + language + "] ";
    const auto& want = english.Entries;
    const auto& have = page.Entries;
    const size_t common = std::min(want.size(), have.size());
    for (size_t i = 0; i < common; ++i) {
        const Entry& w = want[i];
        const Entry& h = have[i];
        if (h.Key != w.Key) {
            problems.Add(page.File, h.Line,
                tag + "key \"" + h.Key + "\" stands where English has \"" + w.Key
                    + "\"; keys must match English in set and order");
            return; // everything after a shift would be reported again
        }
        if (Placeholders(h.Value) != Placeholders(w.Value))
            problems.Add(page.File, h.Line,
                tag + "key \"" + h.Key + "\": placeholders differ from English (English: "
                    + Placeholders(w.Value) + "; here: " + Placeholders(h.Value) + ")");
        if (LineBreaks(h.Value) != LineBreaks(w.Value))
            problems.Add(page.File, h.Line,
                tag + "key \"" + h.Key + "\": line breaks differ from English (English: " + LineBreaks(w.Value)
                    + "; here: " + LineBreaks(h.Value) + ")");
    }
    for (size_t i = common; i < want.size(); ++i)
        problems.Add(page.File, 0, tag + "key \"" + want[i].Key + "\" of English is missing");
    for (size_t i = common; i < have.size(); ++i)
        problems.Add(page.File, have[i].Line, tag + "key \"" + have[i].Key + "\" is not in English");
}

// Each language folder holds exactly the program's pages, no more.
void CheckPageSet(const fs::path& folder, const std::vector<std::string>& pages, const std::string& language,
    Problems& problems)
{
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        problems.Add(folder, 0, "[" + language + "] the language folder is missing");
        return;
    }
    for (const fs::directory_entry& item : fs::directory_iterator(folder, error)) {
        if (item.path().extension() != ".txt")
            continue;
        const std::string name = item.path().stem().string();
        if (std::find(pages.begin(), pages.end(), name) == pages.end())
            problems.Add(item.path(), 0, "[" + language + "] page \"" + name + "\" is not one of the program's pages");
    }
}

void AppendUtf16(std::string& out, const std::u16string& text)
{
    const uint32_t length = uint32_t(text.size());
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(char((length >> shift) & 0xFF));
    for (char16_t unit : text) {
        out.push_back(char(unit & 0xFF));
        out.push_back(char(unit >> 8));
    }
}

std::string Locbin(const Page& page)
{
    std::string bytes;
    for (const Entry& entry : page.Entries) {
        AppendUtf16(bytes, std::u16string(entry.Key.begin(), entry.Key.end()));
        AppendUtf16(bytes, entry.Value);
    }
    return bytes;
}

bool AddEntry(zipFile zip, const std::string& name, const std::string& data)
{
    zip_fileinfo info {};
    info.tmz_date.tm_mday = 1;
    info.tmz_date.tm_year = 1980;
    const int versionMadeBy = 0;
    const uLong utf8NameFlag = 1 << 11;
    // Default compression level: levels 1, 2, 8 and 9 would set the
    // compression-option bits of the general purpose flags as well.
    if (zipOpenNewFileInZip4_64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
            Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr, 0, versionMadeBy,
            utf8NameFlag, 0)
        != ZIP_OK)
        return false;
    const bool written = zipWriteInFileInZip(zip, data.data(), unsigned(data.size())) == ZIP_OK;
    return zipCloseFileInZip(zip) == ZIP_OK && written;
}

struct Options {
    fs::path Source;
    fs::path Output;
    std::vector<std::string> Languages;
    std::vector<std::string> Pages;
};

bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const std::string value = argv[i + 1];
        if (name == "--source")
            options.Source = value;
        else if (name == "--output")
            options.Output = value;
        else if (name == "--languages")
            options.Languages = SplitList(value);
        else if (name == "--pages")
            options.Pages = SplitList(value);
        else
            return false;
    }
    return argc % 2 == 1 && !options.Source.empty() && !options.Output.empty() && !options.Languages.empty()
        && !options.Pages.empty();
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::cerr << "usage: tav_locpack --source DIR --languages de,en,... --pages PAGE,... --output FILE\n";
        return 2;
    }
    if (std::find(options.Languages.begin(), options.Languages.end(), "en") == options.Languages.end()) {
        std::cerr << "tav_locpack: English (en) must be among the languages; it is the reference\n";
        return 2;
    }

    Problems problems;
    std::map<std::string, std::vector<Page>> sources;
    for (const std::string& language : options.Languages) {
        CheckPageSet(options.Source / language, options.Pages, language, problems);
        for (const std::string& page : options.Pages)
            sources[language].push_back(ReadSource(options.Source / language / (page + ".txt"), problems));
    }
    for (const std::string& language : options.Languages) {
        if (language == "en")
            continue;
        for (size_t p = 0; p < options.Pages.size(); ++p)
            CompareWithEnglish(sources["en"][p], sources[language][p], language, problems);
    }
    if (!problems.Empty()) {
        problems.Print();
        return 1;
    }

    // Written beside the output and renamed, so a failed run leaves no half package.
    const fs::path partial = options.Output.string() + ".partial";
    zipFile zip = zipOpen64(partial.c_str(), APPEND_STATUS_CREATE);
    bool ok = zip != nullptr;
    for (const std::string& language : options.Languages) {
        for (size_t p = 0; ok && p < options.Pages.size(); ++p)
            ok = AddEntry(zip, language + "/" + options.Pages[p] + ".locbin", Locbin(sources[language][p]));
        ok = ok && AddEntry(zip, language + ".locbin", std::string());
    }
    if (zip)
        ok = zipClose(zip, nullptr) == ZIP_OK && ok;
    std::error_code error;
    if (ok)
        fs::rename(partial, options.Output, error);
    if (!ok || error) {
        fs::remove(partial, error);
        std::cerr << "tav_locpack: cannot write " << options.Output.string() << '\n';
        return 1;
    }
    return 0;
}
