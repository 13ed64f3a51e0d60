/*
 * Drives a whole bitmap load or save on top of the buffered reader and writer, and routes their
 * progress reports to the bitmap's OnProgress event. LoadFromStream points the reader at the
 * stream and runs the format's ReadStream, which may call CreateDIB to shape the bitmap from
 * Width, Height, BitCount and ColorBuf. It then flushes the stream back to just past the consumed
 * bytes and frees ColorBuf, on failure too. The bitmap's OnChange handler stays detached for the
 * whole load. SaveToStream sets the writer's target, runs WriteStream and writes out what is still
 * buffered.
 */
#include "png/stream/graphic_stream.h"

#include <utility>

#include "png/stream/pixel_format.h"

namespace norvaldi {

namespace {

// Passes percent to the bitmap's progress event: 0 starts, 1..99 run, anything else ends
// and is shown as 100.
void NotifyBitmapProgress(TBitmap* bitmap, std::int32_t percent, const std::string& message) {
    if (bitmap == nullptr || !bitmap->OnProgress) return;
    // Example: 50 gives psRunning shown as 50, while -1 or 150 gives psEnding shown as 100, so the
    // byte cast only sees 0..100.
    TProgressStage stage = percent == 0 ? psStarting : percent >= 1 && percent <= 99 ? psRunning : psEnding;
    auto shown = static_cast<std::uint8_t>(stage == psEnding ? 100 : percent);
    bitmap->OnProgress(*bitmap, stage, shown, false, TRect{}, message);
}

// Clears a bitmap's change handler for as long as it lives and gives it back unfired.
class TChangeEventSuspension {
public:
    explicit TChangeEventSuspension(TBitmap* bitmap) : bitmap_(bitmap) {
        // std::exchange saves the handler and leaves nullptr in its place, so changes made during
        // the load fire nothing; the destructor restores the same handler without calling it.
        if (bitmap_ != nullptr) saved_ = std::exchange(bitmap_->OnChange, nullptr);
    }
    ~TChangeEventSuspension() {
        if (bitmap_ != nullptr) bitmap_->OnChange = std::move(saved_);
    }
    TChangeEventSuspension(const TChangeEventSuspension&) = delete;
    TChangeEventSuspension& operator=(const TChangeEventSuspension&) = delete;

private:
    TBitmap* bitmap_;
    TNotifyEvent saved_;
};

}  // namespace

// Readers look for a MacBinary header by default, and SetLoadStream skips one when it finds it.
TZYLCustomGraphicReadStream::TZYLCustomGraphicReadStream() { SkipMacBinary = true; }

bool TZYLCustomGraphicReadStream::CallBackProc(std::int32_t percent) {
    // With NoBitmap set, Bitmap is not looked at, so progress reports go nowhere.
    NotifyBitmapProgress(NoBitmap ? nullptr : Bitmap, percent, ProgressMessage);
    return false;
}

void TZYLCustomGraphicReadStream::CreateDIB() {
    if (NoBitmap) return;
    // The bitmap is emptied first; a palette is set only when the reader created ColorBuf, and
    // then with ColorCount entries.
    Bitmap->Assign(nullptr);
    Bitmap->SetTransparent(false);
    Bitmap->SetPixelFormat(ZYLPixelFormat(BitCount));
    Bitmap->SetWidth(Width);
    Bitmap->SetHeight(Height);
    if (ColorBuf) Bitmap->SetPalette(CreatePaletteHandle(ColorBuf.get(), ColorCount));
}

void TZYLCustomGraphicReadStream::LoadFromStream(TBitmap* bitmap, TStream& stream, std::int32_t size) {
    Bitmap = bitmap;
    NoBitmap = bitmap == nullptr;
    // Declared before the try, so it is destroyed after EndLoad on both paths: the handler comes
    // back only once the stream is repositioned and ColorBuf is freed.
    TChangeEventSuspension quietBitmap(bitmap);
    try {
        SetLoadStream(stream, size);
        Bitmap = bitmap;
        // Cleared so that a palette count left from an earlier load cannot reach CreateDIB.
        ColorCount = 0;
        ReadStream();
    } catch (...) {
        EndLoad();
        throw;
    }
    EndLoad();
}

void TZYLCustomGraphicReadStream::EndLoad() {
    FlushStream();
    FreeColorBuf();
}

TZYLPalRGB* TZYLCustomGraphicReadStream::CreateColorBuf() {
    // Allocated once per load: later calls return the same buffer until EndLoad frees it.
    if (!ColorBuf) ColorBuf = std::make_unique<TZYLPalRGB[]>(kColorTableEntries);
    return ColorBuf.get();
}

void TZYLCustomGraphicReadStream::FreeColorBuf() { ColorBuf.reset(); }

bool TZYLCustomGraphicWriteStream::CallBackProc(std::int32_t percent) {
    NotifyBitmapProgress(Bitmap, percent, ProgressMessage);
    return false;
}

void TZYLCustomGraphicWriteStream::SaveToStream(TBitmap* bitmap, TStream& stream) {
    SetWriteStream(stream);
    Bitmap = bitmap;
    WriteStream();
    FlushStream();
}

}  // namespace norvaldi
