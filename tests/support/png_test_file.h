#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "png/rows/adam7.h"
#include "support/png_chunks.h"
#include "support/zlib_streams.h"

namespace norvaldi::testing {

// Files assembled from the chunk helpers of support/png_chunks.h.
using PNGBytes = Bytes;

inline void AppendMDword(PNGBytes& out, std::uint32_t value) {
    const PNGBytes bytes = BigEndian32(value);
    out.insert(out.end(), bytes.begin(), bytes.end());
}

inline void AppendMWord(PNGBytes& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

// The first ten bytes of a compressed stream that would go on to give far more rows.
inline PNGBytes TenBytesOfImageData() {
    PNGBytes data = Deflate(PNGBytes(1000, 0));
    data.resize(10);
    return data;
}

// A file assembled chunk by chunk, starting with the signature.
struct PNGFile {
    PNGBytes Bytes = kPngSignature;

    PNGFile& Add(std::string_view type, const PNGBytes& data) {
        PNGBytes chunk = Chunk(type, data);
        Bytes.insert(Bytes.end(), chunk.begin(), chunk.end());
        return *this;
    }
    PNGFile& Header(const PNGHeader& h) { return Add("IHDR", PNGHeaderData(h)); }
    PNGFile& End() { return Add("IEND", {}); }
};

// A header claiming a huge image in front of ten bytes of image data: 67 bytes in all.
inline PNGBytes HugeHeaderFile(const PNGHeader& header) {
    return PNGFile().Header(header).Add("IDAT", TenBytesOfImageData()).End().Bytes;
}

// An image of PNG samples (one value per channel, at most 16 bits) that writes its own image
// data, plain or Adam7, every row with filter type 0.
struct PNGTestImage {
    std::int32_t Width = 1;
    std::int32_t Height = 1;
    std::int32_t Depth = 8;
    std::int32_t ColorType = 0;  // PNG colour type, alpha bit included
    std::vector<std::uint16_t> Samples;

    std::int32_t Channels() const {
        switch (ColorType) {
            case 2: return 3;
            case 4: return 2;
            case 6: return 4;
            default: return 1;
        }
    }
    std::int32_t PixelBits() const { return Channels() * Depth; }
    std::uint16_t Sample(std::int32_t x, std::int32_t y, std::int32_t c) const {
        return Samples[static_cast<std::size_t>((y * Width + x) * Channels() + c)];
    }

    // Samples spread over the whole range, differing in low and high bytes.
    void FillPattern(std::int32_t colors = 0) {
        const std::uint32_t limit = colors > 0 ? static_cast<std::uint32_t>(colors) : 1u << Depth;
        Samples.clear();
        for (std::int32_t y = 0; y < Height; ++y)
            for (std::int32_t x = 0; x < Width; ++x)
                for (std::int32_t c = 0; c < Channels(); ++c)
                    Samples.push_back(static_cast<std::uint16_t>(
                        static_cast<std::uint32_t>(x * 4099 + y * 9151 + c * 20011 + 7) % limit));
    }

    void AppendPixel(PNGBytes& row, std::int32_t k, std::int32_t x, std::int32_t y) const {
        if (Depth < 8) {
            const std::int32_t bit = k * Depth;
            const auto shift = 8 - Depth - bit % 8;
            row[static_cast<std::size_t>(1 + bit / 8)] |= static_cast<std::uint8_t>(Sample(x, y, 0) << shift);
            return;
        }
        for (std::int32_t c = 0; c < Channels(); ++c) {
            if (Depth == 16) row.push_back(static_cast<std::uint8_t>(Sample(x, y, c) >> 8));
            row.push_back(static_cast<std::uint8_t>(Sample(x, y, c)));
        }
    }

    void AppendRows(PNGBytes& raw, std::int32_t x0, std::int32_t dx, std::int32_t y0, std::int32_t dy) const {
        const std::int32_t columns = (Width - x0 + dx - 1) / dx;
        const std::int32_t rows = (Height - y0 + dy - 1) / dy;
        if (columns <= 0 || rows <= 0) return;
        for (std::int32_t y = y0; y < Height; y += dy) {
            PNGBytes row(1, 0);
            if (Depth < 8) row.resize(static_cast<std::size_t>(1 + (columns * Depth + 7) / 8), 0);
            for (std::int32_t k = 0, x = x0; x < Width; ++k, x += dx) AppendPixel(row, k, x, y);
            raw.insert(raw.end(), row.begin(), row.end());
        }
    }

    PNGBytes RawData(bool adam7) const {
        PNGBytes raw;
        if (!adam7) {
            AppendRows(raw, 0, 1, 0, 1);
            return raw;
        }
        for (std::size_t p = 0; p < kAdam7Passes; ++p)
            AppendRows(raw, Adam7StartColumn[p], Adam7ColumnStep[p], Adam7StartRow[p], Adam7RowStep[p]);
        return raw;
    }

    PNGHeader Header(bool adam7) const {
        return PNGHeader{static_cast<std::uint32_t>(Width),
                         static_cast<std::uint32_t>(Height),
                         static_cast<std::uint8_t>(Depth),
                         static_cast<std::uint8_t>(ColorType),
                         0,
                         0,
                         static_cast<std::uint8_t>(adam7 ? 1 : 0)};
    }
};

}  // namespace norvaldi::testing
