#pragma once

#include <string>

#include "platform/stream.h"

namespace norvaldi::cli {

// Writes a command's output file so that it appears only whole: an existing file is replaced
// in one step, a new one is removed again when the write fails.
void SaveOutput(const std::string& path, TMemoryStream& bytes);

// Whether two paths name the same file (the same text, or one file reached two ways), so that
// writing the one would replace the other.
bool NamesTheSameFile(const std::string& first, const std::string& second);

}  // namespace norvaldi::cli
