/*
 * Binds a PNG picture's image and alpha bitmaps to the PNG reader and writer. Each load or save
 * builds a fresh TZYLPNGReadStream or TZYLPNGWriteStream, passes it the settings and the time,
 * chromaticity and GIF records by pointer, and runs it on GetImage(), the bound bitmap or the own
 * one. After a load, the reader's values are copied back and the transparent flag is taken from
 * the image through SetTransFlag, whose guard keeps SetTransparent from writing the flag back into
 * the image. ReadData and WriteData always use the own bitmaps.
 */
#include "png/image.h"

#include <utility>

#include "png/reader/reader.h"
#include "png/writer/writer.h"

namespace norvaldi {

// Lends the picture's progress handler to the image for one read or write, so that the
// reader's and writer's reports on the image reach it; the image's own handler comes back on
// every way out.
class TZYLPNG::TProgressHandlerSwap {
public:
    // With no handler on the picture nothing is swapped, and the image keeps its own handler.
    TProgressHandlerSwap(const TZYLPNG& owner, TBitmap& image)
        : image_(image), active_(static_cast<bool>(owner.OnProgress)) {
        if (active_) saved_ = std::exchange(image_.OnProgress, owner.OnProgress);
    }
    ~TProgressHandlerSwap() {
        if (active_) image_.OnProgress = std::move(saved_);
    }
    TProgressHandlerSwap(const TProgressHandlerSwap&) = delete;
    TProgressHandlerSwap& operator=(const TProgressHandlerSwap&) = delete;

private:
    TBitmap& image_;
    bool active_;
    TProgressEvent saved_;
};

namespace {

// What a load leaves in the picture: every value the file can carry.
void TakeLoadedValues(const TZYLPNGReadStream& reader, TZYLPNG& png) {
    // HasAlpha needs both alpha data and a target the reader wrote it to.
    png.ImageValues() = reader.ImageValues();
    png.HasAlpha = reader.HasAlpha && reader.AlphaTarget != nullptr;
    png.SourceBitCount = reader.SourceBitCount;
}

}  // namespace

// A picture saves the usual display gamma unless told otherwise; a writer on its own saves none.
TZYLPNG::TZYLPNG()
    : time_(SystemPNGTime()), ownAlpha_(std::make_unique<TBitmap>()), ownImage_(std::make_unique<TBitmap>()) {
    Gamma = 0.45455;
}

TZYLPNG::~TZYLPNG() = default;

void TZYLPNG::SetIDATSize(std::int32_t size) {
    // The check comes before the assignment, so a refused size leaves idatSize_ as it was.
    if (size < kMinIDATSize || size > kMaxIDATSize) throw EZYLPNG(kPNGBadParamIDATSize);
    idatSize_ = size;
}

void TZYLPNG::SetTransColor(std::int32_t color) {
    transColor_ = color;
    // The value is kept even for an empty image, but reaches the image only when it holds
    // something.
    if (GetImage().Empty()) return;
    if (color == -1) {
        SetTransparent(false);
    } else {
        GetImage().SetTransparentColor(color);
    }
}

void TZYLPNG::SetTransparent(bool transparent) {
    // While SetTransFlag copies a flag taken from the image, writing it back into the image is
    // skipped.
    if (!transFlagGuard_ && GetImage().Transparent() != transparent) GetImage().SetTransparent(transparent);
    TGraphic::SetTransparent(transparent);
}

void TZYLPNG::SetTransFlag(const TGraphic& graphic) {
    PaletteModified = true;
    if (graphic.Transparent() == Transparent()) {
        Changed();
        return;
    }
    // The guard is cleared on both the normal and the exceptional path, so a throwing
    // SetTransparent does not leave later calls skipping the image.
    transFlagGuard_ = true;
    try {
        SetTransparent(graphic.Transparent());
    } catch (...) {
        transFlagGuard_ = false;
        throw;
    }
    transFlagGuard_ = false;
}

void TZYLPNG::SetImage(TBitmap* bitmap) {
    // A bitmap bound as the image stops being the alpha bitmap, so the two never share one.
    if (externalAlpha_ == bitmap) externalAlpha_ = nullptr;
    externalImage_ = bitmap;
    // A null bitmap returns to the own image, whose flag is then taken.
    SetTransFlag(GetImage());
}

void TZYLPNG::SetABmp(TBitmap* bitmap) {
    externalAlpha_ = bitmap == nullptr || bitmap == externalImage_ ? nullptr : bitmap;
}

void TZYLPNG::AlphaBitmapAssign(const TGraphic* graphic) {
    externalAlpha_ = nullptr;
    const auto* png = dynamic_cast<const TZYLPNG*>(graphic);
    // From another TZYLPNG the own alpha bitmap is copied, not one it has bound.
    ownAlpha_->Assign(png != nullptr ? png->ownAlpha_.get() : graphic);
}

bool TZYLPNG::AlphaBitmapAssignTo(TPersistent* graphic) const {
    if (ownAlpha_->Empty()) return false;
    if (graphic != nullptr) graphic->Assign(ownAlpha_.get());
    return true;
}

void TZYLPNG::FreeAlphaBitmap() { ownAlpha_->Assign(nullptr); }

void TZYLPNG::LoadFromStream(TStream& stream) {
    TBitmap& image = GetImage();
    TZYLPNGReadStream reader;
    reader.OnDecode = OnDecode;
    reader.OnPassword = OnPassword;
    reader.Password = Password;
    reader.SkipMacBinary = SkipMacBinary;
    reader.Restore16Bit = Restore16Bit;
    reader.TimeRecord = &time_;
    reader.ChrmRecord = &chrm_;
    reader.GIFExtRecord = &gifExt_;
    // Only the own alpha bitmap is emptied; a bound one is handed to the reader as it is.
    ownAlpha_->Assign(nullptr);
    reader.AlphaBitmap = &GetAlphaBitmap();
    {
        TProgressHandlerSwap progress(*this, image);
        reader.LoadFromStream(&image, stream, 0);
    }
    TakeLoadedValues(reader, *this);
    transColor_ = reader.TransColor;
    // Interlace is the only save setting a load changes.
    Interlace = static_cast<TZYLPNGInterlaceType>(reader.Interlace);
    SetTransFlag(image);
}

void TZYLPNG::HandImageValues(TZYLPNGWriteStream& writer, const TBitmap& alpha) const {
    writer.ImageValues() = ImageValues();
    writer.TransColor = transColor_;
    writer.Time = &time_;
    writer.Chrm = &chrm_;
    writer.GIFExt = &gifExt_;
    // Without alpha from a load, the writer's AlphaBitmap keeps its default.
    if (HasAlpha) writer.AlphaBitmap = &alpha;
}

void TZYLPNG::SaveToStream(TStream& stream) const {
    TBitmap& image = GetImage();
    TZYLPNGWriteStream writer;
    HandImageValues(writer, GetAlphaBitmap());
    writer.CompressionLevel = CompressionLevel;
    writer.Filter = Filter;
    writer.SetIDATSize(idatSize_);
    writer.Interlace = Interlace;
    writer.UseSystemTime = UseSystemTime;
    writer.OnEncode = OnEncode;
    writer.Password = Password;
    // The swap lasts until the end of the function, through the whole write.
    TProgressHandlerSwap progress(*this, image);
    writer.SaveToStream(&image, stream);
}

void TZYLPNG::ReadData(TStream& stream) {
    TZYLPNGReadStream reader;
    reader.TimeRecord = &time_;
    reader.ChrmRecord = &chrm_;
    reader.GIFExtRecord = &gifExt_;
    // Both bindings are dropped so the stored form always loads into the own bitmaps; the load
    // runs without the password, handlers or load options.
    externalAlpha_ = nullptr;
    externalImage_ = nullptr;
    ownAlpha_->Assign(nullptr);
    reader.AlphaBitmap = ownAlpha_.get();
    reader.LoadFromStream(ownImage_.get(), stream, 0);
    TakeLoadedValues(reader, *this);
    transColor_ = reader.TransColor;
    SetTransFlag(*ownImage_);
    Changed();
}

void TZYLPNG::WriteData(TStream& stream) const {
    // An empty own image writes no bytes.
    if (ownImage_->Empty()) return;
    // Everything but the image's values keeps the writer's defaults.
    TZYLPNGWriteStream writer;
    // The own alpha bitmap is written, even when another one is bound.
    HandImageValues(writer, *ownAlpha_);
    writer.SaveToStream(ownImage_.get(), stream);
}

void TZYLPNG::SetWidth(int width) {
    // Only bitmaps that hold something are resized; Changed is called either way.
    if (!GetImage().Empty()) GetImage().SetWidth(width);
    if (!GetAlphaBitmap().Empty()) GetAlphaBitmap().SetWidth(width);
    Changed();
}

void TZYLPNG::SetHeight(int height) {
    if (!GetImage().Empty()) GetImage().SetHeight(height);
    if (!GetAlphaBitmap().Empty()) GetAlphaBitmap().SetHeight(height);
    Changed();
}

void TZYLPNG::SetPalette(HPALETTE palette) {
    GetImage().SetPalette(std::move(palette));
    Changed();
}

void TZYLPNG::Draw(TCanvas& canvas, const TRect& rect) const { canvas.StretchDraw(rect, GetImage()); }

void TZYLPNG::LoadFromClipboardFormat(TClipboardFormat format, const std::vector<std::uint8_t>& data,
                                      HPALETTE palette) {
    // Only the image binding is dropped; a bound alpha bitmap stays bound.
    externalImage_ = nullptr;
    ownImage_->LoadFromClipboardFormat(format, data, std::move(palette));
    SetTransFlag(*ownImage_);
}

void TZYLPNG::SaveToClipboardFormat(TClipboardFormat& format, std::vector<std::uint8_t>& data,
                                    HPALETTE& palette) const {
    GetImage().SaveToClipboardFormat(format, data, palette);
}

void TZYLPNG::Assign(const TPersistent* source) {
    // The image binding is dropped first, also on the fallback path; a TZYLPNG source then hands
    // over its own bindings in CopyFrom.
    externalImage_ = nullptr;
    if (const auto* png = dynamic_cast<const TZYLPNG*>(source)) {
        CopyFrom(*png);
    } else if (const auto* graphic = dynamic_cast<const TGraphic*>(source)) {
        ownImage_->Assign(graphic);
    } else {
        TGraphic::Assign(source);
        return;
    }
    // Both copy paths take the flag from the own image, even when CopyFrom bound an external one.
    SetTransFlag(*ownImage_);
}

// After the copy both pictures refer to the same bound bitmaps, owned by neither. The GIF record,
// HasAlpha, SourceBitCount, the load options, the password and the handlers are not copied.
void TZYLPNG::CopyFrom(const TZYLPNG& source) {
    ownImage_->Assign(source.ownImage_.get());
    ownAlpha_->Assign(source.ownAlpha_.get());
    externalImage_ = source.externalImage_;
    externalAlpha_ = source.externalAlpha_;
    CompressionLevel = source.CompressionLevel;
    Filter = source.Filter;
    idatSize_ = source.idatSize_;
    Interlace = source.Interlace;
    ImageValues() = source.ImageValues();
    transColor_ = source.transColor_;
    UseSystemTime = source.UseSystemTime;
    time_ = source.time_;
    chrm_ = source.chrm_;
}

void TZYLPNG::AssignTo(TPersistent& dest) const {
    // Any TGraphic receives the image bitmap; the alpha bitmap is not handed over.
    if (auto* graphic = dynamic_cast<TGraphic*>(&dest)) {
        graphic->Assign(&GetImage());
        return;
    }
    TGraphic::AssignTo(dest);
}

std::int32_t LoadPictureFile(const std::string& fileName, TBitmap& picture) {
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    return LoadPictureStream(file, picture);
}

std::int32_t LoadPictureStream(TStream& stream, TBitmap& picture) {
    TZYLPNG png;
    // Binding picture makes the reader decode straight into the caller's bitmap; the temporary
    // picture does not own it.
    png.SetImage(&picture);
    png.LoadFromStream(stream);
    return png.TransColor();
}

TZYLPNGRegistration::TZYLPNGRegistration() {
    // Each file of the format gets a new TZYLPNG from this factory.
    TPicture::RegisterFileFormat(kPNGFileExtension, kPNGFormatDescription, [] { return std::make_unique<TZYLPNG>(); });
}

TZYLPNGRegistration::~TZYLPNGRegistration() { TPicture::UnregisterFileFormat(kPNGFileExtension); }

}  // namespace norvaldi
