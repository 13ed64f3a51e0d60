#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/stream.h"

namespace norvaldi {

// Kind codes: the index of the main window's kind list.
enum : std::uint8_t {
    kKindAuto = 0,
    kKindA3012CA = 1,
    kKindA5302CA = 2,
    kKindA5401CA = 3,
    kKindW21H = 4,
    kKindA5403CA = 5,
    kKindA5406CA = 6,
    kKindA5407CA = 7,
    kKindW22H = 8,
    kKindW31H = 9,
    kKindFrame = 10,
    kKindStamp = 11,
    kKindPlainPng = 12,
    kKindCount = 13,
};

// Result codes besides the kinds 0 to 12 that a conversion returns.
enum : std::uint8_t {
    kResultCannotOpen = 13,
    kResultNotPng = 14,
    kResultBadHeader = 15,
    kResultChunkTooLong = 16,
    kResultStopped = 17,  // a stop request came before the end: the file is untouched
    // The file ends inside a chunk's type or data: it is untouched, since writing back what
    // came before would lose the rest (a chunk that lacks only its CRC is kept instead).
    kResultEndsInsideChunk = 18,
};

// The log label of a kind code 1 to 12 ("[ICN3012]" ...); "" for others.
std::string_view KindLogLabel(std::uint8_t kind);

// The name of a kind code on the command line ("auto", "a3012ca" ... "png"); "" for others.
std::string_view KindName(std::uint8_t kind);

// The kind whose Description chunk this is: a tEXt chunk's type and data exactly as the
// rewriter inserts them for a kind 1 to 11; nothing for any other chunk.
std::optional<std::uint8_t> KindOfDescriptionChunk(std::span<const std::uint8_t> typeAndData);

// The kind code that text names: a code 0 to 12 in decimal or a kind name in any letter
// case; nothing when it names no kind.
std::optional<std::uint8_t> KindFromName(std::string_view text);

// Whether a conversion's result says the file now carries a kind's chunks (results 1 to 12);
// result 0, automatic detection without an IHDR chunk, does not.
bool ConvertSucceeded(std::uint8_t result);

// The log line of one file: the kind's log label followed by the path when the conversion
// succeeded, "[ERROR](" result ")" followed by the path for any other result.
std::string ConvertLogLine(std::uint8_t result, const std::string& path);

// What the caller supplies to a conversion: asked before every chunk and at every IHDR.
struct ConvertHooks {
    std::function<bool()> copyright;        // insert the Copyright chunk (read at every IHDR)
    std::function<bool()> stopped;          // a stop was requested (read before every chunk)
    std::function<void()> processMessages;  // called after every chunk
};

// Rewrites the PNG file in input (the whole file) into output for the kind; returns the
// result code. Output is meaningful only for results 0 to 12.
std::uint8_t RewriteTags(std::span<const std::uint8_t> input, TMemoryStream& output, std::uint8_t kind,
                         const ConvertHooks& hooks);

// Rewrites the file in place. Raises EFCreateError / EWriteError when the file cannot be
// written back; the file is then untouched.
std::uint8_t ConvertFile(const std::string& fileName, std::uint8_t kind, const ConvertHooks& hooks);

// Appends one chunk: length, type and data (typeAndData holds length + 4 bytes), CRC.
void AppendChunk(TMemoryStream& output, const std::uint8_t* typeAndData, std::int32_t length);

}  // namespace norvaldi
