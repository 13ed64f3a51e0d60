/*
 * String-only helpers for paths separated by '/': the last separator splits the folder from the
 * name, and the last dot after it starts the extension. Nothing touches the file system.
 */
#include "platform/path.h"

#include <algorithm>

namespace norvaldi {

namespace {

constexpr char kPathDelimiter = '/';

std::size_t LastDelimiter(std::string_view path) { return path.find_last_of(kPathDelimiter); }

// Position of the extension's dot, or npos when the file name part has none.
std::size_t ExtensionDot(std::string_view path) {
    std::size_t dot = path.find_last_of('.');
    std::size_t delimiter = LastDelimiter(path);
    if (dot == std::string_view::npos) return dot;
    // A dot inside a folder name is not an extension: "a.d/file" has none.
    if (delimiter != std::string_view::npos && dot < delimiter) return std::string_view::npos;
    return dot;
}

}  // namespace

bool IsPathDelimiter(char c) { return c == kPathDelimiter; }

std::string ExtractFileDir(std::string_view path) {
    std::size_t delimiter = LastDelimiter(path);
    if (delimiter == std::string_view::npos) return {};
    // "a/b/c" gives "a/b", while "/a" gives "/" and "//x" gives "//".
    bool keepDelimiter = delimiter == 0 || IsPathDelimiter(path[delimiter - 1]);
    return std::string(path.substr(0, keepDelimiter ? delimiter + 1 : delimiter));
}

std::string ExtractFileName(std::string_view path) {
    std::size_t delimiter = LastDelimiter(path);
    return std::string(delimiter == std::string_view::npos ? path : path.substr(delimiter + 1));
}

std::string ExtractFileExt(std::string_view path) {
    std::size_t dot = ExtensionDot(path);
    return dot == std::string_view::npos ? std::string() : std::string(path.substr(dot));
}

std::string ChangeFileExt(std::string_view path, std::string_view extension) {
    std::size_t dot = ExtensionDot(path);
    // Without an extension the new one is just appended: "a/b" and "a/b.bmp" both give "a/b.png"
    // for ".png".
    std::string result(dot == std::string_view::npos ? path : path.substr(0, dot));
    result += extension;
    return result;
}

std::string LowerCase(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    return result;
}

bool HasExtension(std::string_view path, std::string_view extension) {
    // Only the path side is lowered, so extension must be passed in lower case with its dot:
    // "x.PNG" matches ".png" but not "png".
    return LowerCase(ExtractFileExt(path)) == extension;
}

}  // namespace norvaldi
