#pragma once

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "support/png_chunks.h"
#include "support/temp_dir.h"
#include "tagger/tag_rewriter.h"

namespace norvaldi::testing {

// What a conversion of a file gave: the result code and the file's bytes afterwards.
struct Conversion {
    std::uint8_t result;
    Bytes file;
};

// Writes input to a fresh file, converts it and reads the file back.
inline Conversion ConvertBytes(const Bytes& input, std::uint8_t kind, const ConvertHooks& hooks = {}) {
    TempDir dir;
    std::string file = dir.File("image.png");
    WriteBytes(file, input);
    std::uint8_t result = ConvertFile(file, kind, hooks);
    return {result, ReadBytes(file)};
}

inline ConvertHooks CopyrightHooks(bool copyright) {
    return {[copyright] { return copyright; }, {}, {}};
}

// The chunks a conversion inserts after IHDR.
inline Bytes DescriptionChunk(std::string_view text) { return TextChunk("Description", text); }
inline Bytes CopyrightChunk() { return TextChunk("Copyright", ""); }
inline Bytes SoftwareChunk() { return TextChunk("Software", "norvaldi"); }

// Byte equality that names the chunk lists and the first difference instead of printing
// files that may be a megabyte long.
inline ::testing::AssertionResult SameBytes(const Bytes& actual, const Bytes& expected) {
    if (actual == expected) return ::testing::AssertionSuccess();
    auto differ = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end()).first;
    return ::testing::AssertionFailure() << "sizes " << actual.size() << " and " << expected.size()
                                         << " differ first at offset " << (differ - actual.begin())
                                         << "\n  actual chunks:   " << ChunkTypes(actual)
                                         << "\n  expected chunks: " << ChunkTypes(expected);
}

}  // namespace norvaldi::testing
