#pragma once

#include <string>

#include "platform/stream.h"

namespace norvaldi::cli {

// Writes a command's output file so that it appears only whole: an existing file is replaced
// in one step, a new one is removed again when the write fails.
void SaveOutput(const std::string& path, TMemoryStream& bytes);

}  // namespace norvaldi::cli
