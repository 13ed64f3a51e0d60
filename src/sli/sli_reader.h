#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "sli/sli_format.h"

namespace norvaldi {

// Reading a .sli file held whole in memory. Nothing is read outside the bytes given.

// Whether the file starts with the .sli magic; anything else is not a .sli file (it may be a
// plain PNG).
bool HasSliMagic(std::span<const std::uint8_t> file);

// The offset of the embedded PNG: past the TITL and DLIH blocks, found by following their two
// lengths, and past the DLID length and tag. Tags, title, arrangement bytes and the DLID length
// are not looked at, so a file that differs there is still read. Raises ESliFileError for a
// file without the magic, or whose lengths lead outside the file, or with no byte left for
// the PNG.
std::size_t FindEmbeddedPng(std::span<const std::uint8_t> file);

// The embedded PNG: from its offset up to and including its IEND chunk, or all the rest of the
// file when its chunks end without one or it lacks the PNG signature. Raises ESliFileError as
// FindEmbeddedPng does.
std::span<const std::uint8_t> EmbeddedPngBytes(std::span<const std::uint8_t> file);

// What an .sli file says besides its sheet: the title's bytes as stored (Shift-JIS) and the
// arrangement bytes.
struct SliHeader {
    std::string title;
    SliArrangement arrangement;
};

// Reads the title and the arrangement bytes, finding the blocks by the TITL block's length as
// FindEmbeddedPng does (tags are not compared). Raises ESliFileError for a file without the
// magic, a TITL length shorter than its block header or leading outside the file, or a file
// that ends before the arrangement bytes.
SliHeader ReadSliHeader(std::span<const std::uint8_t> file);

}  // namespace norvaldi
