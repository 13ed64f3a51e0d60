#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "png/chunks/chunks.h"

namespace norvaldi {

// Every failure of the PNG reader and writer; it carries only its message.
class EZYLPNG : public EInvalidGraphic {
    using EInvalidGraphic::EInvalidGraphic;
};

#pragma pack(push, 1)
// The tIME chunk's fields (UTC).
struct TPNGTime {
    std::uint16_t Year;
    std::uint8_t Month;
    std::uint8_t Day;
    std::uint8_t Hour;
    std::uint8_t Minute;
    std::uint8_t Second;
};

// cHRM values, each the chromaticity times 100,000 as the chunk stores it.
struct TPNGChromaticities {
    std::uint32_t WhiteX;
    std::uint32_t WhiteY;
    std::uint32_t RedX;
    std::uint32_t RedY;
    std::uint32_t GreenX;
    std::uint32_t GreenY;
    std::uint32_t BlueX;
    std::uint32_t BlueY;
};

// A byte copy of the gIFg data: DelayTime keeps the file's big-endian byte order, so the
// writer can copy the same four bytes back.
struct TPNGGIFExtension {
    std::uint8_t DisposalMethod;
    std::uint8_t UserInputFlag;
    std::uint16_t DelayTime;
};
#pragma pack(pop)

static_assert(sizeof(TPNGTime) == 7, "TPNGTime is the tIME chunk's 7 bytes");
static_assert(sizeof(TPNGChromaticities) == 32, "TPNGChromaticities is the cHRM chunk's 32 bytes");
static_assert(sizeof(TPNGGIFExtension) == 4, "TPNGGIFExtension is the gIFg chunk's 4 bytes");

// Asks for (or changes) the password of encoded image lines.
using TPNGPasswordEvent = std::function<void(TObject& sender, std::string& password)>;
// Decodes (reader) or encodes (writer) one image line in place.
using TPNGDECodeEvent = std::function<void(TObject& sender, std::uint8_t* pbuf, std::int32_t buflen,
                                           std::int32_t lineno, const std::string& password)>;

TPNGTime PNGTime(std::int32_t year, std::int32_t month, std::int32_t day, std::int32_t hour, std::int32_t minute,
                 std::int32_t second);
// The system clock's current time in UTC.
TPNGTime SystemPNGTime();

// The first four data bytes of the program's own tpNG chunk.
inline constexpr std::uint32_t kZYL3 = ChunkTypeOf("ZYL3");

// gAMA, cHRM and the like store their values times this.
inline constexpr double kGammaScale = 100000.0;
inline constexpr char kCommentKeyword[] = "Comment";

// Settings of the PNG image object and its writer.
enum TZYLPNGFilterType : std::int32_t { gpfJust = 0, gpfNone = 1, gpfSub = 2, gpfUp = 3, gpfAvg = 4, gpfPaeth = 5 };
enum TZYLPNGInterlaceType : std::int32_t { gptNone = 0, gptAdam7 = 1 };
enum TZYLPNGUnitSpecifier : std::int32_t { gpuAspect = 0, gpuMeter = 1, gpuInch = 2 };

// The image's values: what a load found in the file and what a save writes. The image object,
// the reader and the writer all derive from it, so one assignment carries the values across.
struct TZYLPNGImageValues {
    bool GrayScale = false;
    std::int32_t BGColor = -1;                    // bKGD as a colour value; -1 none
    std::string Comment;                          // the Comment texts, each ending a line
    double Gamma = 0.0;                           // gAMA / 100,000; 0.0 none
    std::int32_t SBit = 0;                        // sBIT: red in the low byte, then green, blue, alpha
    TZYLPNGUnitSpecifier AspectUnit = gpuAspect;  // pHYs
    std::int32_t AspectX = 0;
    std::int32_t AspectY = 0;

    // The values alone, as the two sides of that assignment.
    TZYLPNGImageValues& ImageValues() { return *this; }
    const TZYLPNGImageValues& ImageValues() const { return *this; }
};

// Data bytes per IDAT chunk a writer may be asked for.
inline constexpr std::int32_t kMinIDATSize = 256;
inline constexpr std::int32_t kMaxIDATSize = 100000;
inline constexpr std::int32_t kDefaultIDATSize = 32768;

}  // namespace norvaldi
