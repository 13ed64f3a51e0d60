#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/palette.h"
#include "platform/stream.h"

namespace norvaldi {

// The root of the runtime layer's objects that events name as their sender.
class TObject {
public:
    virtual ~TObject() = default;
};

struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;   // exclusive
    int Bottom = 0;  // exclusive
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool operator==(const TRect&) const = default;
};

enum TProgressStage { psStarting, psRunning, psEnding };

using TNotifyEvent = std::function<void(TObject& sender)>;
using TProgressEvent = std::function<void(TObject& sender, TProgressStage stage, std::uint8_t percentDone,
                                          bool redrawNow, const TRect& rect, const std::string& message)>;

// An object that can take its contents from another. Assign asks the source to assign itself
// (AssignTo); a pair that knows nothing of each other raises EConvertError.
class TPersistent : public TObject {
public:
    virtual void Assign(const TPersistent* source);
    // A readable name of the object's class for messages.
    virtual std::string ClassName() const { return "TPersistent"; }

protected:
    virtual void AssignTo(TPersistent& dest) const;
};

class TCanvas;

// Clipboard stand-in: a format number and the bytes of the object's own stored form.
using TClipboardFormat = std::uint16_t;
inline constexpr TClipboardFormat CF_BITMAP = 2;

// Base of everything that can be loaded, saved, sized and drawn as a picture: change and
// progress events, a transparent flag and the palette-modified flag.
class TGraphic : public TPersistent {
public:
    TGraphic() = default;
    TGraphic(const TGraphic&) = delete;
    TGraphic& operator=(const TGraphic&) = delete;

    virtual bool Empty() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual void SetWidth(int width) = 0;
    virtual void SetHeight(int height) = 0;
    virtual HPALETTE Palette() const { return nullptr; }
    // A sink: the graphics that have a palette keep it.
    virtual void SetPalette(HPALETTE /*palette*/) {}  // NOLINT(performance-unnecessary-value-param)
    virtual bool Transparent() const { return transparent_; }
    // Notifies a change when the flag changes.
    virtual void SetTransparent(bool transparent);

    // Draws the picture stretched into rect.
    virtual void Draw(TCanvas& canvas, const TRect& rect) const = 0;

    virtual void LoadFromStream(TStream& stream) = 0;
    virtual void SaveToStream(TStream& stream) const = 0;
    // The file is opened for reading shared with other readers, refusing writers.
    void LoadFromFile(const std::string& fileName);
    // Encodes straight into a TAtomicFileStream: the file is replaced whole or not at all.
    void SaveToFile(const std::string& fileName) const;

    virtual void LoadFromClipboardFormat(TClipboardFormat format, const std::vector<std::uint8_t>& data,
                                         HPALETTE palette) = 0;
    virtual void SaveToClipboardFormat(TClipboardFormat& format, std::vector<std::uint8_t>& data,
                                       HPALETTE& palette) const = 0;

    // Fires OnChange.
    virtual void Changed();

    bool PaletteModified = false;  // a holder should realise the palette again
    TNotifyEvent OnChange;
    TProgressEvent OnProgress;

    std::string ClassName() const override { return "TGraphic"; }

private:
    bool transparent_ = false;
};

// Which graphic class loads the files of an extension.
using TGraphicFactory = std::function<std::unique_ptr<TGraphic>()>;

// Holds one graphic of any registered class and loads files through the class registered
// for their extension (case-insensitive, without the dot).
class TPicture : public TPersistent {
public:
    TGraphic* Graphic() const { return graphic_.get(); }
    void SetGraphic(std::unique_ptr<TGraphic> graphic);

    // Raises EInvalidGraphic for an extension that no class is registered for.
    void LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName) const;

    // A later registration of the same extension takes its place.
    static void RegisterFileFormat(const std::string& extension, const std::string& description,
                                   TGraphicFactory factory);
    static void UnregisterFileFormat(const std::string& extension);
    // The registered description of an extension; empty when there is none.
    static std::string FileFormatDescription(const std::string& extension);

private:
    std::unique_ptr<TGraphic> graphic_;
};

}  // namespace norvaldi
