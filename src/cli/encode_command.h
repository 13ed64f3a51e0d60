#pragma once

#include "cli/usage.h"

namespace norvaldi::cli {

// "encode IN.bmp OUT.png [options]": loads a BMP file (and an alpha BMP file) and writes it as
// a PNG file with the codec's writer. OUT is written only when the whole file was made.
int RunEncodeCommand(Arguments arguments);
extern const CommandHelp kEncodeHelp;

}  // namespace norvaldi::cli
