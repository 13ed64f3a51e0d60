#pragma once

// What the decoding and the encoding halves of the zlib glue share; not for other callers.

#include <cstdint>

#include "png/zlib/zlib_glue.h"

namespace norvaldi {

// Ends whichever engine the record runs; zlib's result, zrOK when none does.
std::int32_t EndZLIBEngine(TZYLZLIBInfo& info);

// Releases Buffer and what was inflated ahead.
void ReleaseZLIBBuffers(TZYLZLIBInfo& info);

}  // namespace norvaldi
