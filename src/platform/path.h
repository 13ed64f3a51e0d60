#pragma once

#include <string>
#include <string_view>

namespace norvaldi {

// Path routines with this system's separators ("/").
bool IsPathDelimiter(char c);

// The folder part: up to the last separator; that separator is dropped unless it is the
// root's own (nothing or another separator before it). "a.png" gives "".
std::string ExtractFileDir(std::string_view path);
std::string ExtractFileName(std::string_view path);
// The extension with its dot, or "" when the file name has none.
std::string ExtractFileExt(std::string_view path);
std::string ChangeFileExt(std::string_view path, std::string_view extension);
// ASCII lower-casing; other bytes (UTF-8 sequences among them) stay as they are.
std::string LowerCase(std::string_view text);
// Whether the path's extension is extension (with its dot, lower case) in any ASCII case.
bool HasExtension(std::string_view path, std::string_view extension);

}  // namespace norvaldi
