#pragma once

#include "cli/usage.h"

namespace norvaldi::cli {

// "decode IN.png OUT.bmp [--alpha ALPHA.bmp]": decodes a PNG file with the codec's reader and
// saves the bitmap (and the alpha bitmap, when the load made one) as BMP files.
int RunDecodeCommand(Arguments arguments);
extern const CommandHelp kDecodeHelp;

}  // namespace norvaldi::cli
