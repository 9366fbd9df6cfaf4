/*
 * Takes file names apart and puts them together as plain text, and looks names up on disk without
 * regard to case. The text helpers search for the last delimiter or dot and never touch the file
 * system. FindFileIgnoringCase walks a relative name part by part and InstallFilePath builds on
 * it, while ListFiles filters a folder through MatchesMask. The disk lookups pass error codes to
 * the file system calls, so a folder that cannot be read counts as having no match.
 */
#include "platform/Paths.h"

#include <algorithm>
#include <filesystem>

#include "platform/TextCase.h"

namespace kelvara {

namespace fs = std::filesystem;

std::string IncludeTrailingPathDelimiter(std::string_view path)
{
    std::string result(path);
    if (result.empty() || result.back() != PathDelim) {
        result += PathDelim;
    }
    return result;
}

std::string ExcludeTrailingPathDelimiter(std::string_view path)
{
    std::string result(path);
    if (!result.empty() && result.back() == PathDelim) {
        result.pop_back();
    }
    return result;
}

std::string ExtractFilePath(std::string_view fileName)
{
    const std::size_t slash = fileName.rfind(PathDelim);
    return slash == std::string_view::npos ? std::string() : std::string(fileName.substr(0, slash + 1));
}

std::string ExtractFileDir(std::string_view fileName)
{
    const std::size_t slash = fileName.rfind(PathDelim);
    if (slash == std::string_view::npos) {
        return {};
    }
    // The root keeps its delimiter: the folder of "/x" is "/".
    return std::string(fileName.substr(0, slash == 0 ? 1 : slash));
}

std::string ExtractFileName(std::string_view fileName)
{
    const std::size_t slash = fileName.rfind(PathDelim);
    return std::string(slash == std::string_view::npos ? fileName : fileName.substr(slash + 1));
}

std::string ExtractFileExt(std::string_view fileName)
{
    const std::size_t dot = fileName.rfind('.');
    const std::size_t slash = fileName.rfind(PathDelim);
    // A dot before the last delimiter belongs to a folder: "/a.d/file" has its dot at 2 and its
    // slash at 4, so the extension is empty.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
        return {};
    }
    return std::string(fileName.substr(dot));
}

std::string ChangeFileExt(std::string_view fileName, std::string_view extension)
{
    // Without an extension nothing is cut and the new one is appended: "notes" with ".txt" gives
    // "notes.txt". The caller supplies the dot.
    const std::size_t extLength = ExtractFileExt(fileName).size();
    return std::string(fileName.substr(0, fileName.size() - extLength)) + std::string(extension);
}

std::string LowerCaseFileName(std::string_view fileName)
{
    const std::size_t slash = fileName.rfind(PathDelim);
    // Everything up to and including the last delimiter is copied unchanged; without a delimiter
    // the whole text is the file name.
    const std::size_t start = slash == std::string_view::npos ? 0 : slash + 1;
    return std::string(fileName.substr(0, start)) + AnsiLowerCase(fileName.substr(start));
}

std::optional<std::string> FindFileIgnoringCase(std::string_view folder, std::string_view relativeName)
{
    std::error_code ec;
    fs::path current(folder);
    for (const fs::path& part : fs::path(relativeName).relative_path()) {
        const std::string name = part.string();
        if (name.empty() || name == ".") {
            continue;
        }
        // An exact spelling wins without listing the folder. ".." is taken as it stands, since it
        // is a step up and not a name to search for.
        if (name == ".." || fs::exists(current / part, ec)) {
            current /= part;
            continue;
        }
        std::optional<fs::path> match;
        for (fs::directory_iterator it(current, ec), end; !ec && it != end; it.increment(ec)) {
            // Several spellings of one name: take the first in byte order, not the directory's order.
            if (AnsiSameText(it->path().filename().string(), name) && (!match || it->path() < *match)) {
                match = it->path();
            }
        }
        if (!match) {
            return std::nullopt;
        }
        current = *match;
    }
    // The loop does not check a ".." step, nor folder itself when relativeName has no parts, so
    // the result is checked once more here.
    if (!fs::exists(current, ec)) {
        return std::nullopt;
    }
    return current.string();
}

std::string InstallFilePath(std::string_view folder, std::string_view name)
{
    // The fallback joins the two texts directly, which is why folder has to bring its own
    // delimiter.
    return FindFileIgnoringCase(folder, name).value_or(std::string(folder) + std::string(name));
}

namespace {

// The characters of UTF-8 text, each as the bytes that encode it (a stray byte stands alone).
std::vector<std::string_view> Characters(std::string_view text)
{
    std::vector<std::string_view> chars;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t next = i + 1;
        // Bytes of the form 10xxxxxx continue a character. The two bytes of "é" therefore form one
        // entry, and "?" matches it whole and not half of it.
        while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) {
            ++next;
        }
        chars.push_back(text.substr(i, next - i));
        i = next;
    }
    return chars;
}

}  // namespace

bool MatchesMask(std::string_view name, std::string_view mask)
{
    const std::string upperName = AnsiUpperCase(name);
    const std::string upperMask = AnsiUpperCase(mask);
    const std::vector<std::string_view> n = Characters(upperName);
    const std::vector<std::string_view> m = Characters(upperMask);
    // Greedy matching that, on a mismatch, lets the last "*" take one more character: each "*"
    // only ever moves forward, so the cost stays within |name| * |mask|.
    std::size_t i = 0, j = 0, starJ = std::string_view::npos, starI = 0;
    // With name "AAB" and mask "*AB", the star is noted at i = 0 and the first A matches, but the
    // second A fails against B. The star then takes one character, so matching resumes at i = 1
    // with the mask's A, and "AB" fits to the end.
    while (i < n.size()) {
        if (j < m.size() && m[j] == "*") {
            starJ = j++;
            starI = i;
        } else if (j < m.size() && (m[j] == "?" || m[j] == n[i])) {
            ++i;
            ++j;
        } else if (starJ != std::string_view::npos) {
            j = starJ + 1;
            i = ++starI;
        } else {
            return false;
        }
    }
    // The name is used up, and stars left in the mask can still stand for nothing: "a*" matches
    // "a". Any other remainder means no match.
    while (j < m.size() && m[j] == "*") {
        ++j;
    }
    return j == m.size();
}

std::vector<std::string> ListFiles(std::string_view folder, std::string_view mask)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(fs::path(folder), ec), end; !ec && it != end; it.increment(ec)) {
        // The type check has an error code of its own, because the loop stops once ec is set: an
        // entry whose type cannot be read is skipped and the listing goes on.
        std::error_code typeError;
        const std::string name = it->path().filename().string();
        if (it->is_regular_file(typeError) && MatchesMask(name, mask)) {
            names.push_back(name);
        }
    }
    // Without case first; byte order settles names that differ only in case, so the order never
    // depends on the directory's.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        // "B.txt", "a.txt" and "A.txt" come out as "A.txt", "a.txt", "B.txt": the upper-case forms
        // decide first, and the two equal ones fall back to byte order.
        const std::string ua = AnsiUpperCase(a), ub = AnsiUpperCase(b);
        return ua != ub ? ua < ub : a < b;
    });
    return names;
}

}  // namespace kelvara
