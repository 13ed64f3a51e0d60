#include "png/zlib/zlib_glue.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "png/zlib/zlib_engine.h"

namespace norvaldi {
namespace {

voidpf ZLIBAlloc(voidpf, uInt items, uInt size) {
    if (size != 0 && items > SIZE_MAX / size) return Z_NULL;
    // malloc(0) may give null, which zlib would take for a failure; zlib asks for no empty block,
    // but an allocator should not hang on that.
    return std::malloc(std::max<std::size_t>(std::size_t{items} * size, 1));
}

void ZLIBFree(voidpf, voidpf address) { std::free(address); }

}  // namespace

TZYLZLIBInfo::~TZYLZLIBInfo() { EndZLIBEngine(*this); }

void SetZLIBAllocator(TZYLZLIBInfo& info) {
    info.Stream.zalloc = ZLIBAlloc;
    info.Stream.zfree = ZLIBFree;
    info.Stream.opaque = Z_NULL;
}

std::int32_t EndZLIBEngine(TZYLZLIBInfo& info) {
    const TZYLZLIBEngine engine = info.Engine;
    info.Engine = TZYLZLIBEngine::None;
    switch (engine) {
        case TZYLZLIBEngine::Inflater: return inflateEnd(&info.Stream);
        case TZYLZLIBEngine::Deflater: return deflateEnd(&info.Stream);
        case TZYLZLIBEngine::None: break;
    }
    return zrOK;
}

void ReleaseZLIBBuffers(TZYLZLIBInfo& info) {
    info.Buffer.reset();
    info.BufferSize = 0;
    info.Ahead.reset();
}

}  // namespace norvaldi
