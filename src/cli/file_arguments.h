#pragma once

#include <string>
#include <string_view>

#include "platform/stream.h"

namespace norvaldi::cli {

// The file name that stands for standard input where a command reads a file and for standard
// output where it writes one.
constexpr std::string_view kStandardStream = "-";

bool IsStandardStream(std::string_view path);

// Reads a command's input file whole into bytes; "-" reads standard input to its end.
void LoadInput(const std::string& path, TMemoryStream& bytes);

// Writes a command's output file so that it appears only whole: an existing file is replaced
// in one step, a new one is removed again when the write fails. "-" writes standard output,
// which gets nothing when the command fails before its output is made.
void SaveOutput(const std::string& path, TMemoryStream& bytes);

// Whether two paths name the same file (the same text, or one file reached two ways), so that
// writing the one would replace the other. Standard input and output are no file.
bool NamesTheSameFile(const std::string& first, const std::string& second);

}  // namespace norvaldi::cli
