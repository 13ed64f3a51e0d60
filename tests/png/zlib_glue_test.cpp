#include "png/zlib/zlib_glue.h"
#include "png/rows/rows.h"
#include "png/zlib/adler32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "reference_filters.h"
#include "support/zlib_streams.h"

namespace norvaldi {
namespace {

using Bytes = std::vector<std::uint8_t>;

using testing::Deflate;

// Compressible but not trivial: runs and noise, as image rows are.
Bytes SampleData(std::size_t n, unsigned seed) {
    std::mt19937 random(seed);
    Bytes data(n);
    for (std::size_t i = 0; i < n; ++i)
        data[i] = random() % 4 == 0 ? static_cast<std::uint8_t>(random()) : static_cast<std::uint8_t>(i / 64);
    return data;
}

// Hands out compressed bytes the way the IDAT supply does: at most Piece bytes into Buffer per
// call, then EndResult once all are out. Stops with StopResult after StopAfter calls.
class TSupply : public TObject {
public:
    explicit TSupply(Bytes bytes, std::size_t piece = kZLIBDecodeBufferSize)
        : Compressed(std::move(bytes)), Piece(piece) {}

    Bytes Compressed;
    std::size_t Piece;
    std::size_t Used = 0;
    int Calls = 0;
    std::int32_t EndResult = -1;
    int StopAfter = -1;
    std::int32_t StopResult = 0;
    bool SupplyNothing = false;

    static std::int32_t OnBuffer(TZYLZLIBInfo& info) { return static_cast<TSupply*>(info.Owner)->Supply(info); }

    void Attach(TZYLZLIBInfo& info) {
        info.Owner = this;
        info.OnBuffer = OnBuffer;
    }

private:
    std::int32_t Supply(TZYLZLIBInfo& info) {
        if (Calls++ == StopAfter) return StopResult;
        if (SupplyNothing) return 0;
        if (Used == Compressed.size()) return EndResult;
        const std::size_t count = std::min({Piece, Compressed.size() - Used, std::size_t(info.BufferSize)});
        std::memcpy(info.Buffer.get(), Compressed.data() + Used, count);
        Used += count;
        info.Stream.next_in = info.Buffer.get();
        info.Stream.avail_in = static_cast<uInt>(count);
        return 0;
    }
};

class ZLIBDecodeTest : public ::testing::Test {
protected:
    void Start(TSupply& supply) {
        supply.Attach(info_);
        ASSERT_EQ(ZLIBDecodeInit(info_), 0);
    }
    std::int32_t Decode(Bytes& out, std::size_t at, std::size_t count) {
        return ZLIBDecode(info_, out.data() + at, static_cast<std::int32_t>(count));
    }
    TZYLZLIBInfo info_;
};

TEST_F(ZLIBDecodeTest, InitGivesAnInputBufferAndFinishTakesItBackAnyNumberOfTimes) {
    ASSERT_EQ(ZLIBDecodeInit(info_), 0);
    EXPECT_NE(info_.Buffer, nullptr);
    EXPECT_EQ(info_.BufferSize, 32768);
    ASSERT_EQ(ZLIBDecodeInit(info_), 0) << "a second start releases the first";
    EXPECT_EQ(ZLIBDecodeFinish(info_), Z_OK);
    EXPECT_EQ(info_.Buffer, nullptr);
    EXPECT_EQ(info_.BufferSize, 0);
    EXPECT_EQ(ZLIBDecodeFinish(info_), 0);
    EXPECT_EQ(ZLIBDecodeFlush(info_), Z_STREAM_ERROR);
    Bytes out(4);
    EXPECT_EQ(Decode(out, 0, 4), Z_STREAM_ERROR) << "no inflater after finishing";
}

TEST_F(ZLIBDecodeTest, InflatesExactlyTheAskedBytesWhateverTheSupplySize) {
    const Bytes data = SampleData(100000, 1);
    // Pieces the caller asks for, taken in turn: single bytes, odd sizes, more than a buffer.
    const std::size_t asks[] = {1, 13, 1000, 40000, 7};
    for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{4096}, std::size_t{32768}}) {
        TSupply supply(Deflate(data), piece);
        TZYLZLIBInfo info;
        supply.Attach(info);
        ASSERT_EQ(ZLIBDecodeInit(info), 0);
        Bytes out(data.size(), 0xEE);
        std::size_t at = 0;
        for (std::size_t k = 0; at < data.size(); ++k) {
            const std::size_t count = std::min(asks[k % std::size(asks)], data.size() - at);
            const std::int32_t result = ZLIBDecode(info, out.data() + at, static_cast<std::int32_t>(count));
            at += count;
            // The stream can only have ended with its last byte.
            if (at < data.size()) {
                ASSERT_EQ(result, Z_OK) << "piece " << piece << " at " << at;
            } else {
                ASSERT_GE(result, Z_OK) << "piece " << piece;
            }
        }
        EXPECT_EQ(out, data) << "piece " << piece;
    }
}

TEST_F(ZLIBDecodeTest, AStreamThatEndsBeforeTheBytesAskedForFails) {
    const Bytes data = SampleData(500, 2);
    const Bytes whole = Deflate(data);
    const Bytes withTrailing = [&] {
        Bytes bytes = whole;
        bytes.insert(bytes.end(), {1, 2, 3, 4, 5, 6, 7, 8});
        return bytes;
    }();
    struct Case {
        const char* name;
        Bytes compressed;
        std::size_t asked;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"one byte more than the stream holds", whole, data.size() + 1, Z_DATA_ERROR},
        {"the same with bytes after the stream", withTrailing, data.size() + 1, Z_DATA_ERROR},
        {"the compressed bytes run out: the supply's answer", Bytes(whole.begin(), whole.end() - 20), data.size(), -1},
    };
    for (const Case& c : cases) {
        for (std::size_t piece : {std::size_t{1}, std::size_t{32768}}) {
            TSupply supply(c.compressed, piece);
            TZYLZLIBInfo info;
            supply.Attach(info);
            ASSERT_EQ(ZLIBDecodeInit(info), 0);
            Bytes out(c.asked);
            EXPECT_EQ(ZLIBDecode(info, out.data(), static_cast<std::int32_t>(out.size())), c.expected)
                << c.name << ", piece " << piece;
        }
    }
}

// A zlib header with the preset-dictionary flag, which PNG never uses.
Bytes HeaderWithDictionary() {
    const std::uint8_t cmf = 0x78;
    std::uint8_t flg = 0x20;
    while ((cmf * 256 + flg) % 31 != 0) ++flg;
    return {cmf, flg, 0x12, 0x34, 0x56, 0x78, 0x03, 0x00};
}

TEST_F(ZLIBDecodeTest, CorruptDataFailWithZlibsDataError) {
    const Bytes data = SampleData(3000, 3);
    const Bytes good = Deflate(data);
    auto changed = [&](std::size_t at, std::uint8_t value) {
        Bytes bytes = good;
        bytes[at] = value;
        return bytes;
    };
    struct Case {
        const char* name;
        Bytes compressed;
    };
    const Case cases[] = {
        {"header check", changed(1, static_cast<std::uint8_t>(good[1] ^ 1))},
        {"not deflate", changed(0, 0x79)},
        {"reserved block type", {0x78, 0x01, 0x07, 0x00}},
        {"checksum", changed(good.size() - 1, static_cast<std::uint8_t>(good.back() ^ 0xFF))},
        {"preset dictionary", HeaderWithDictionary()},
    };
    for (const Case& c : cases) {
        TSupply supply(c.compressed);
        TZYLZLIBInfo info;
        supply.Attach(info);
        ASSERT_EQ(ZLIBDecodeInit(info), 0);
        // The whole stream is at hand in one supply, so the checksum is read with the last byte.
        Bytes out(data.size());
        EXPECT_EQ(ZLIBDecode(info, out.data(), static_cast<std::int32_t>(out.size())), Z_DATA_ERROR) << c.name;
    }
}

TEST_F(ZLIBDecodeTest, ASupplyThatStopsEndsTheCallWithANegativeResult) {
    const Bytes compressed = Deflate(SampleData(2000, 4));
    struct Case {
        const char* name;
        int stopAfter;
        std::int32_t stopResult;
        bool attach;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"a negative answer is passed on", 3, -7, true, -7},
        {"a positive answer still stops, as a failure", 3, 5, true, zrStopped},
        {"at the first supply", 0, -1, true, -1},
        {"no supply routine", -1, 0, false, zrStopped},
    };
    for (const Case& c : cases) {
        TSupply supply(compressed, 16);
        supply.StopAfter = c.stopAfter;
        supply.StopResult = c.stopResult;
        TZYLZLIBInfo info;
        if (c.attach) supply.Attach(info);
        ASSERT_EQ(ZLIBDecodeInit(info), 0);
        Bytes out(2000);
        EXPECT_EQ(ZLIBDecode(info, out.data(), static_cast<std::int32_t>(out.size())), c.expected) << c.name;
        if (c.attach) {
            EXPECT_EQ(supply.Calls, c.stopAfter + 1) << c.name << ": no supply asked after the stop";
        }
    }
}

TEST_F(ZLIBDecodeTest, ASupplyThatGivesNothingFailsInsteadOfLooping) {
    TSupply supply(Deflate(SampleData(100, 5)));
    supply.SupplyNothing = true;
    Start(supply);
    Bytes out(100);
    EXPECT_EQ(Decode(out, 0, out.size()), Z_BUF_ERROR);
    EXPECT_EQ(supply.Calls, 1);
}

TEST_F(ZLIBDecodeTest, FlushStartsANewStreamAndDropsTheInputLeft) {
    const Bytes first = SampleData(5000, 6);
    const Bytes second = SampleData(7000, 7);
    TSupply supply(Deflate(first));
    Start(supply);
    Bytes out(first.size());
    ASSERT_GE(Decode(out, 0, 100), 0) << "stop in the middle of the first stream";
    ASSERT_EQ(ZLIBDecodeFlush(info_), Z_OK);
    EXPECT_EQ(info_.Stream.avail_in, 0u);
    supply.Compressed = Deflate(second);
    supply.Used = 0;
    out.assign(second.size(), 0);
    EXPECT_EQ(Decode(out, 0, out.size()), Z_STREAM_END);
    EXPECT_EQ(out, second);
}

TEST_F(ZLIBDecodeTest, AskingForNoBytesNeitherSuppliesNorInflates) {
    TSupply supply(Deflate(SampleData(10, 8)));
    Start(supply);
    Bytes out(1, 0xAA);
    EXPECT_EQ(Decode(out, 0, 0), 0);
    EXPECT_EQ(supply.Calls, 0);
    EXPECT_EQ(out[0], 0xAA);
}

// --- Adler-32 ------------------------------------------------------------------------------

TEST(Adler32, AgreesWithZlibOverLengthsAroundItsStepsAndBlocks) {
    const Bytes sample = SampleData(70000, 9);
    const Bytes ones(70000, 0xFF);  // the largest sums
    for (const Bytes* data : {&sample, &ones}) {
        for (std::size_t n : {0, 1, 15, 16, 17, 100, 5552, 16384, 16401, 70000}) {
            // A fresh start, and both halves just under the modulus.
            for (std::uint32_t start : {1u, 0xFFF0FFF0u}) {
                EXPECT_EQ(Adler32(start, data->data(), n), adler32_z(start, data->data(), n))
                    << n << " bytes from " << start << (data == &ones ? " of 0xFF" : "");
            }
        }
    }
}

// --- decoding ahead --------------------------------------------------------------------------

// Each row's result and the bytes of all rows, decoded with decode in rows of rowSize bytes
// from a supply of piece bytes at a time, up to the first failure.
struct DecodedRows {
    std::vector<std::int32_t> results;
    Bytes bytes;
};

template <typename Decode>
DecodedRows DecodeRows(const Bytes& compressed, std::size_t piece, std::size_t rowSize, std::size_t rows,
                       Decode decode) {
    TSupply supply(compressed, piece);
    TZYLZLIBInfo info;
    supply.Attach(info);
    EXPECT_EQ(ZLIBDecodeInit(info), 0);
    DecodedRows decoded{{}, Bytes(rowSize * rows, 0xEE)};
    for (std::size_t r = 0; r < rows; ++r) {
        decoded.results.push_back(decode(info, decoded.bytes.data() + r * rowSize, static_cast<std::int32_t>(rowSize)));
        if (decoded.results.back() < 0) break;
    }
    return decoded;
}

// The stream with its header saying a window of 2^(windowInfo + 8) bytes, header check redone.
Bytes WithDeclaredWindow(Bytes compressed, int windowInfo) {
    compressed[0] = static_cast<std::uint8_t>(windowInfo << 4 | 8);
    compressed[1] = static_cast<std::uint8_t>(compressed[1] & 0xE0);
    while ((compressed[0] * 256 + compressed[1]) % 31 != 0) ++compressed[1];
    return compressed;
}

// data deflated against a preset dictionary, under a header that names none: the first match
// into the dictionary reaches back before the stream's start.
Bytes DeflatedWithoutItsDictionary(const Bytes& data, const Bytes& dictionary) {
    z_stream stream{};
    EXPECT_EQ(deflateInit(&stream, 6), Z_OK);
    EXPECT_EQ(deflateSetDictionary(&stream, dictionary.data(), static_cast<uInt>(dictionary.size())), Z_OK);
    Bytes compressed(deflateBound(&stream, static_cast<uLong>(data.size())));
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = compressed.data();
    stream.avail_out = static_cast<uInt>(compressed.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    compressed.resize(stream.total_out);
    deflateEnd(&stream);
    // Without the dictionary flag and the dictionary's checksum after the two header bytes.
    compressed.erase(compressed.begin() + 2, compressed.begin() + 6);
    compressed[1] = static_cast<std::uint8_t>(compressed[1] & 0xC0);
    while ((compressed[0] * 256 + compressed[1]) % 31 != 0) ++compressed[1];
    return compressed;
}

// Bytes inflated before the stream fails, given all the room and input it wants.
std::size_t BytesBeforeTheFailure(const Bytes& compressed, std::size_t room) {
    z_stream stream{};
    EXPECT_EQ(inflateInit(&stream), Z_OK);
    Bytes out(room);
    stream.next_in = const_cast<Bytef*>(compressed.data());
    stream.avail_in = static_cast<uInt>(compressed.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const bool failed = inflate(&stream, Z_NO_FLUSH) == Z_DATA_ERROR;
    inflateEnd(&stream);
    return failed ? stream.total_out : room;
}

// n bytes of sample data whose stream has a match reaching back before its start right after
// byte `at`: the data repeat a dictionary there that the stream does not name. deflate may
// begin the match a byte or two into the repeat, so the repeat starts where that puts it at `at`.
Bytes ReachingBeforeTheStartAt(std::size_t n, std::size_t at, unsigned seed) {
    Bytes dictionary(64);
    std::generate(dictionary.begin(), dictionary.end(), std::mt19937(seed));
    for (std::size_t lead = 0; lead < 4 && lead <= at; ++lead) {
        Bytes data = SampleData(n, seed);
        std::copy(dictionary.begin(), dictionary.end(), data.begin() + static_cast<std::ptrdiff_t>(at - lead));
        Bytes compressed = DeflatedWithoutItsDictionary(data, dictionary);
        if (BytesBeforeTheFailure(compressed, n) == at) return compressed;
    }
    ADD_FAILURE() << "no stream fails right after byte " << at;
    return {};
}

TEST(ZLIBDecodeAhead, GivesTheBytesAndResultsOfDecodingEachRowOnItsOwn) {
    for (std::size_t rowSize : {std::size_t{1}, std::size_t{7}, std::size_t{1025}}) {
        const std::size_t rows = 30000 / rowSize;
        // The second half repeats the first, so the stream refers back thousands of bytes.
        Bytes data = SampleData(rowSize * rows, static_cast<unsigned>(rowSize));
        std::copy_n(data.begin(), data.size() / 2, data.end() - static_cast<std::ptrdiff_t>(data.size() / 2));
        const Bytes good = Deflate(data);
        auto changed = [&](std::size_t at) {
            Bytes bytes = good;
            bytes[at] ^= 0x5A;
            return bytes;
        };
        Bytes trailing = good;
        trailing.insert(trailing.end(), {9, 9, 9, 9});
        struct Case {
            const char* name;
            Bytes compressed;
            std::size_t rows;
            // The supply runs dry: rows still held inside zlib once the input is used up may
            // come before the supply's failure, where row by row asks for input first.
            bool runsDry;
        };
        const Case cases[] = {
            {"whole", good, rows, false},
            {"bytes after the stream", trailing, rows, false},
            {"one row more than the stream holds", good, rows + 1, false},
            {"checksum", changed(good.size() - 2), rows, false},
            {"corrupt in the middle", changed(good.size() / 2), rows, false},
            // Refers back further than its header's window: zlib keeps 32K whatever the split.
            {"window under 32K", WithDeclaredWindow(good, 1), rows, false},
            // zlib checks a match's distance only once it has room to copy.
            {"a match reaching back before the start, right after a row",
             ReachingBeforeTheStartAt(rowSize * rows, rowSize * (rows / 2), static_cast<unsigned>(rowSize)), rows,
             false},
            {"cut short", Bytes(good.begin(), good.end() - 40), rows, true},
        };
        for (const Case& c : cases) {
            for (std::size_t piece : {std::size_t{1}, std::size_t{13}, std::size_t{32768}}) {
                const DecodedRows exact = DecodeRows(c.compressed, piece, rowSize, c.rows, ZLIBDecode);
                DecodedRows ahead = DecodeRows(c.compressed, piece, rowSize, c.rows, ZLIBDecodeAhead);
                SCOPED_TRACE(::testing::Message() << c.name << ", rows of " << rowSize << ", piece " << piece);
                if (c.runsDry) {
                    ASSERT_GE(ahead.results.size(), exact.results.size());
                    EXPECT_EQ(ahead.results.back(), exact.results.back());
                    // Compared up to the row where row by row failed; from there ahead may hold more.
                    const auto failedRow = static_cast<std::ptrdiff_t>(rowSize * (exact.results.size() - 1));
                    ahead.results.resize(exact.results.size() - 1);
                    ahead.results.push_back(exact.results.back());
                    std::copy(exact.bytes.begin() + failedRow, exact.bytes.end(), ahead.bytes.begin() + failedRow);
                }
                EXPECT_EQ(ahead.results, exact.results);
                EXPECT_EQ(ahead.bytes, exact.bytes);
            }
        }
    }
}

// --- png_read_line -------------------------------------------------------------------------

// Rows of an image of width pixels at pixelBits, each filtered with its own filter type
// (cycling through all five from firstType), and the deflated stream of filter byte + row.
struct FilteredImage {
    std::vector<Bytes> rows;  // unfiltered pixel bytes
    Bytes compressed;
    std::int32_t lineSize;
};

FilteredImage MakeFilteredImage(std::int32_t width, std::int32_t pixelBits, int rows, unsigned seed) {
    FilteredImage image;
    image.lineSize = (width * pixelBits + 7) / 8 + 1;
    const auto n = static_cast<std::size_t>(image.lineSize - 1);
    const std::size_t bpp = static_cast<std::size_t>(std::max(1, (pixelBits + 7) / 8));
    std::mt19937 random(seed);
    Bytes prior(n, 0);
    Bytes stream;
    for (int y = 0; y < rows; ++y) {
        Bytes raw = SampleData(n, static_cast<unsigned>(random()));
        const auto type = static_cast<std::uint8_t>((seed + static_cast<unsigned>(y)) % 5);
        const Bytes filtered = testing::ReferenceFilter(type, raw.data(), prior.data(), n, bpp);
        stream.push_back(type);
        stream.insert(stream.end(), filtered.begin(), filtered.end());
        image.rows.push_back(raw);
        prior = raw;
    }
    image.compressed = Deflate(stream);
    return image;
}

// A row record over line buffers of exactly LineSize bytes; byte 0 of the previous line holds
// a stray value, as it may after the lines are exchanged.
class TRowReader {
public:
    TRowReader(TSupply& supply, std::int32_t lineSize, std::int32_t pixelBits)
        : cur_(static_cast<std::size_t>(std::max(lineSize, 1))), prev_(cur_.size(), 0) {
        prev_[0] = 0xA5;
        supply.Attach(Info.ZLib);
        Info.LineSize = lineSize;
        Info.PixelBits = pixelBits;
        Info.CurLine = cur_.data();
        Info.PrevLine = prev_.data();
        started_ = ZLIBDecodeInit(Info.ZLib) == 0;
    }
    ~TRowReader() { ZLIBDecodeFinish(Info.ZLib); }

    bool Started() const { return started_; }
    Bytes Pixels() const { return Bytes(Info.CurLine + 1, Info.CurLine + Info.LineSize); }
    void NextLine() { std::swap(Info.CurLine, Info.PrevLine); }

    TZYLPNGInfo Info;

private:
    Bytes cur_;
    Bytes prev_;
    bool started_ = false;
};

TEST(PngReadLine, DecodesRowsOfEveryFilterTypeAndPixelSize) {
    struct Case {
        std::int32_t width;
        std::int32_t pixelBits;
        std::size_t piece;  // bytes per supply
    };
    const Case cases[] = {
        {1, 1, 1},      {13, 1, 32768}, {7, 2, 3},      {9, 4, 32768},   {1, 8, 1},
        {31, 8, 32768}, {17, 16, 5},    {1, 24, 32768}, {33, 24, 1},     {20, 32, 64},
        {5, 32, 32768}, {11, 48, 2},    {3, 64, 1},     {64, 64, 32768}, {100, 24, 7},
    };
    unsigned seed = 0;
    for (const Case& c : cases) {
        const FilteredImage image = MakeFilteredImage(c.width, c.pixelBits, 12, seed++);
        TSupply supply(image.compressed, c.piece);
        TRowReader reader(supply, image.lineSize, c.pixelBits);
        ASSERT_TRUE(reader.Started());
        for (std::size_t y = 0; y < image.rows.size(); ++y) {
            ASSERT_EQ(png_read_line(reader.Info), 0) << "width " << c.width << " bits " << c.pixelBits << " row " << y;
            ASSERT_EQ(reader.Pixels(), image.rows[y]) << "width " << c.width << " bits " << c.pixelBits << " row " << y;
            reader.NextLine();
        }
    }
}

TEST(PngReadLine, FailsOnAFilterTypeAboveFourAndOnDataThatEndBeforeTheRow) {
    const Bytes row = {5, 1, 2, 3};
    struct Case {
        const char* name;
        Bytes stream;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"filter type 5", row, zrFailed},
        {"filter type 255", {255, 1, 2, 3}, zrFailed},
        {"the row is cut short", {1, 1, 2}, Z_DATA_ERROR},
    };
    for (const Case& c : cases) {
        TSupply supply(Deflate(c.stream));
        supply.Compressed.push_back(0);  // a byte after the stream, so the supply is not the one to stop
        TRowReader reader(supply, 4, 8);
        ASSERT_TRUE(reader.Started());
        EXPECT_EQ(png_read_line(reader.Info), c.expected) << c.name;
    }
}

TEST(PngReadLine, TheLastRowEndingTheStreamIsASuccess) {
    const FilteredImage image = MakeFilteredImage(6, 24, 2, 4);
    TSupply supply(image.compressed);  // all at hand, so the stream's end is read with the row
    TRowReader reader(supply, image.lineSize, 24);
    ASSERT_TRUE(reader.Started());
    ASSERT_EQ(png_read_line(reader.Info), 0);
    reader.NextLine();
    EXPECT_EQ(png_read_line(reader.Info), 0) << "0, not zlib's stream-end code";
    EXPECT_EQ(reader.Pixels(), image.rows[1]);
}

TEST(PngReadLine, RefusesARecordWithoutRows) {
    TSupply supply(Deflate({0, 1}));
    TRowReader reader(supply, 0, 8);
    ASSERT_TRUE(reader.Started());
    EXPECT_EQ(png_read_line(reader.Info), Z_STREAM_ERROR);
    EXPECT_EQ(supply.Calls, 0);
}

}  // namespace
}  // namespace norvaldi
