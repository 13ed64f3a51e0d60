#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/bitmap.h"
#include "platform/palette.h"
#include "png/stream/read_stream.h"
#include "png/stream/write_stream.h"

namespace norvaldi {

// Base of a format reader that loads into a bitmap: creates the target bitmap, keeps the
// bitmap's change notification quiet during the load and reports progress to its OnProgress.
class TZYLCustomGraphicReadStream : public TZYLCustomReadStream {
public:
    TZYLCustomGraphicReadStream();

    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::int32_t BitCount = 0;               // bits per pixel of the bitmap to create
    std::int32_t SourceBitCount = 0;         // bits per pixel of the source
    std::int32_t ColorCount = 0;             // valid entries in ColorBuf
    TBitmap* Bitmap = nullptr;               // not owned
    std::unique_ptr<TZYLPalRGB[]> ColorBuf;  // kColorTableEntries entries when there is one
    std::string ProgressMessage;             // message of every progress event; empty
    bool NoBitmap = false;                   // the load runs without a target bitmap

    // Reports to the bitmap's OnProgress; never asks the load to stop.
    bool CallBackProc(std::int32_t percent) override;
    // The format reader's body.
    virtual void ReadStream() = 0;
    // Empties the bitmap and gives it the format, size and palette of the image.
    virtual void CreateDIB();

    // Runs a whole load of size bytes (0 or less: to the end) into bitmap (or none). Afterwards,
    // also when the load raised, the stream stands right after the consumed bytes and the
    // bitmap has its change handler back.
    void LoadFromStream(TBitmap* bitmap, TStream& stream, std::int32_t size);

    TZYLPalRGB* CreateColorBuf();
    void FreeColorBuf();

private:
    void EndLoad();
};

// Base of a format writer that saves a bitmap.
class TZYLCustomGraphicWriteStream : public TZYLCustomWriteStream {
public:
    TBitmap* Bitmap = nullptr;  // the source; not owned

    // Reports to the bitmap's OnProgress; never asks the save to stop.
    bool CallBackProc(std::int32_t percent) override;
    // The format writer's body.
    virtual void WriteStream() = 0;

    // Runs a whole save. A save that raises leaves its buffered bytes unwritten.
    void SaveToStream(TBitmap* bitmap, TStream& stream);
};

}  // namespace norvaldi
