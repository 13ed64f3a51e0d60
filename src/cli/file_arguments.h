#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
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

// A command's input file as a stream standing at its start, read as the reader goes; "-" is
// read to its end first, since standard input can neither tell its size nor go back.
std::unique_ptr<TStream> OpenInput(const std::string& path);

// Puts a command's output into the stream it is given, as it is made.
using OutputWriter = std::function<void(TStream& output)>;

// Writes a command's output file so that it appears only whole: write's bytes go into a new file
// that replaces the old one once complete (TAtomicFileStream), and when write or the file fails
// the old file stays as it was. "-" writes standard output as the bytes come, which gets nothing
// when the command fails before its output is begun.
void SaveOutput(const std::string& path, const OutputWriter& write);
void SaveOutput(const std::string& path, std::span<const std::uint8_t> bytes);

// Whether two paths name the same file (the same text, or one file reached two ways), so that
// writing the one would replace the other. Standard input and output are no file.
bool NamesTheSameFile(const std::string& first, const std::string& second);

}  // namespace norvaldi::cli
