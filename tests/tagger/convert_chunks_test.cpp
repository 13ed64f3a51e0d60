/*
 * Runs a table of whole-file conversions through ConvertBytes. ConvertBytes writes each input to a
 * fresh file, converts it with the kind asked and reads the file back; the test then checks the
 * result code and compares the bytes with SameBytes. The cases cover which text chunks are
 * dropped, the chunks inserted after every IHDR, rewritten CRCs, files cut short at each place in
 * a chunk, the chunk length limit, bad IHDR chunks and bad signatures. A refused case expects the
 * file to be left exactly as it was.
 */
#include <ostream>

#include <gtest/gtest.h>

#include "tagger/conversion.h"
#include "tagger/tag_rewriter.h"

namespace norvaldi {
namespace {

using namespace testing;

// The largest chunk data length the cases accept: a chunk of exactly this length passes, text or
// not, and one byte more gives 16.
constexpr std::uint32_t kLengthLimit = 1048576;

struct ChunkCase {
    std::string name;
    Bytes input;
    std::uint8_t kind;
    std::uint8_t result;
    Bytes expected;  // the file afterwards
    bool copyright = false;
};

// Lets gtest name a failing case by its name instead of printing inputs that can be over a
// megabyte long.
void PrintTo(const ChunkCase& c, std::ostream* out) { *out << c.name; }

ChunkCase Rewritten(std::string name, Bytes input, std::uint8_t kind, std::uint8_t result, Bytes expected,
                    bool copyright = false) {
    return {std::move(name), std::move(input), kind, result, std::move(expected), copyright};
}

ChunkCase Refused(std::string name, Bytes input, std::uint8_t kind, std::uint8_t result) {
    // The copy is taken before input is moved into the case, so the expected file is the untouched
    // input.
    Bytes expected = input;
    return {std::move(name), std::move(input), kind, result, std::move(expected)};
}

std::vector<ChunkCase> ChunkCases() {
    const Bytes ihdr = Ihdr(10, 10);
    const Bytes software = SoftwareChunk();
    const Bytes idat = Idat(40);
    const Bytes iend = Iend();
    const Bytes ztxt = Chunk("zTXt", Concat({BytesOf("Comment"), {0, 0, 0x78, 0x9C, 3, 0, 0, 0, 0, 1}}));
    const Bytes itxt = Chunk("iTXt", Concat({BytesOf("Title"), {0, 0, 0, 0, 0}, BytesOf("t")}));
    const Bytes secondIdat = Idat(40, 0x33);
    // Kind 12 inserts only the Software chunk, and a cut inside a length field leaves this file,
    // with no IEND.
    const Bytes plain = Png({ihdr, software, idat});  // what kind 12 keeps of ihdr, idat and a broken rest
    // Kind 10's Description chunk, which the first IHDR's 240 x 320 size picks with kind 0 in the
    // case with two IHDR chunks.
    const Bytes frame = DescriptionChunk("KDFRAMAU");
    // Followed by the type abcd and nothing else. That case gives 16, not the 18 of a chunk cut
    // short, so the length is checked before the missing data counts.
    const Bytes lengthOverLimit = BigEndian32(kLengthLimit + 1);

    // secondIdat is 52 bytes: four of length, four of type, 40 of data and four of CRC. Prefixes
    // of 4, 6 and 28 bytes end after the length, inside the type and inside the data; a prefix of
    // 48 lacks the whole CRC and one of 50 lacks half of it. In the IHDR case, 8 + 8 + 6 is the
    // signature, IHDR's length and type, and six of its thirteen data bytes. AnotherSignature
    // changes only the last of the eight signature bytes.
    return {
        Rewritten("TextBeforeAndAfterIhdrGoesZtxtAndItxtStayInPlace",
                  Png({TextChunk("Title", "a"), ihdr, TextChunk("Author", "b"), ztxt, idat, itxt,
                       TextChunk("Comment", "c"), iend}),
                  12, 12, Png({ihdr, software, ztxt, idat, itxt, iend})),
        Rewritten("OnlyTheTypeTextExactlyIsDropped",
                  Png({ihdr, Chunk("tEXT", BytesOf("a")), Chunk("TEXt", BytesOf("b")), iend}), 12, 12,
                  Png({ihdr, software, Chunk("tEXT", BytesOf("a")), Chunk("TEXt", BytesOf("b")), iend})),
        Rewritten("EveryIhdrGetsTheChunksAndTheFirstSizeDecides", Png({Ihdr(240, 320), idat, Ihdr(519, 371), iend}), 0,
                  10,
                  Png({Ihdr(240, 320), frame, CopyrightChunk(), software, idat, Ihdr(519, 371), frame, CopyrightChunk(),
                       software, iend}),
                  true),
        Rewritten("WrongCrcsComeOutCorrected",
                  Png({ChunkWithCrc("IHDR", IhdrData(10, 10), 0), ChunkWithCrc("IDAT", Bytes(40, 0x5A), 1),
                       ChunkWithCrc("IEND", {}, 0xAE426083)}),
                  12, 12, Png({ihdr, software, idat, iend})),
        Rewritten("NoIhdrWithAutoGivesZeroAndOnlyDropsText", Png({TextChunk("Title", "a"), idat, iend}), 0, 0,
                  Png({idat, iend})),
        Rewritten("NoIhdrWithKind3GivesThreeAndInsertsNothing", Png({idat, TextChunk("Title", "a"), iend}), 3, 3,
                  Png({idat, iend})),
        Rewritten("SignatureAloneWithAutoIsWrittenBackUnchanged", Png({}), 0, 0, Png({})),
        Rewritten("SignatureAloneWithKind7IsWrittenBackUnchanged", Png({}), 7, 7, Png({})),
        // A file cut short: what is missing would be lost by writing back what came before,
        // except where only a CRC or bytes too few for a length field are missing.
        Rewritten("EndInsideALengthFieldDropsIt", Concat({Png({ihdr, idat}), {0, 0}}), 12, 12, plain),
        Refused("EndInsideAChunkTypeGives18", Concat({Png({ihdr, idat}), ChunkPrefix(secondIdat, 6)}), 12, 18),
        Refused("EndRightAfterALengthFieldGives18", Concat({Png({ihdr, idat}), ChunkPrefix(secondIdat, 4)}), 12, 18),
        Refused("EndInsideChunkDataGives18", Concat({Png({ihdr, idat}), ChunkPrefix(secondIdat, 28)}), 12, 18),
        Refused("EndInsideTheIhdrDataGives18", ChunkPrefix(Png({ihdr, idat}), 8 + 8 + 6), 0, 18),
        Refused("EndInsideASkippedTextChunkGives18",
                Concat({Png({ihdr, idat}), ChunkPrefix(TextChunk("Comment", "twenty characters..."), 13)}), 12, 18),
        Rewritten("AChunkLackingItsCrcIsKeptWithAComputedCrc", Concat({Png({ihdr, idat}), ChunkPrefix(secondIdat, 48)}),
                  12, 12, Png({ihdr, software, idat, secondIdat})),
        Rewritten("AChunkWithHalfItsCrcIsKeptWithAComputedCrc",
                  Concat({Png({ihdr, idat}), ChunkPrefix(secondIdat, 50)}), 12, 12,
                  Png({ihdr, software, idat, secondIdat})),
        Rewritten("FewerThanFourBytesAfterIendAreDropped", Concat({Png({ihdr, iend}), {1, 2, 3}}), 12, 12,
                  Png({ihdr, software, iend})),
        Refused("FourBytesAfterIendAreALengthFieldAndGive18", Concat({Png({ihdr, iend}), {0, 0, 0, 0}}), 12, 18),
        Refused("AChunkCutShortAfterIendGives18", Concat({Png({ihdr, iend}), ChunkPrefix(secondIdat, 20)}), 12, 18),
        Rewritten("ChunksAfterIendAreCopiedAndTheirTextDropped",
                  Png({ihdr, iend, TextChunk("Title", "a"), Chunk("maTe", BytesOf("tail"))}), 12, 12,
                  Png({ihdr, software, iend, Chunk("maTe", BytesOf("tail"))})),
        Refused("ALengthOverTheLimitAfterIendGives16", Concat({Png({ihdr, iend}), lengthOverLimit, BytesOf("abcd")}),
                12, 16),
        Rewritten("AChunkOfExactlyTheLimitIsKept", Png({ihdr, Idat(kLengthLimit), iend}), 12, 12,
                  Png({ihdr, software, Idat(kLengthLimit), iend})),
        Refused("AChunkOneByteOverTheLimitGives16", Png({ihdr, Idat(kLengthLimit + 1), iend}), 12, 16),
        Rewritten("ATextChunkOfExactlyTheLimitIsDropped",
                  Png({ihdr, Chunk("tEXt", Bytes(kLengthLimit, 'a')), idat, iend}), 12, 12,
                  Png({ihdr, software, idat, iend})),
        Refused("ATextChunkOneByteOverTheLimitGives16",
                Png({ihdr, Chunk("tEXt", Bytes(kLengthLimit + 1, 'a')), idat, iend}), 12, 16),
        Refused("AnInterlacedIhdrWithAutoGives15", Png({Ihdr(240, 320, 1), idat, iend}), 0, 15),
        Refused("AnInterlacedIhdrWithKind1Gives15", Png({Ihdr(162, 248, 1), idat, iend}), 1, 15),
        Refused("AnIhdrOfLength12Gives15", Png({Chunk("IHDR", Bytes(12, 0)), idat, iend}), 1, 15),
        Refused("AnIhdrOfLength12AfterAGoodOneGives15", Png({ihdr, idat, Chunk("IHDR", Bytes(12, 0)), iend}), 1, 15),
        Rewritten("AnIhdrOfLength14IsCopiedWhole", Png({Chunk("IHDR", Bytes(14, 0)), iend}), 12, 12,
                  Png({Chunk("IHDR", Bytes(14, 0)), software, iend})),
        Refused("AnEmptyFileGives14", {}, 0, 14),
        Refused("SevenBytesGive14", ChunkPrefix(kPngSignature, 7), 0, 14),
        Refused("AnotherSignatureGives14", Concat({BytesOf("\x89PNG\r\n\x1A\r"), ihdr, iend}), 0, 14),
    };
}

class ConvertFileChunks : public ::testing::TestWithParam<ChunkCase> {};

TEST_P(ConvertFileChunks, GivesTheResultAndTheFileExpected) {
    const ChunkCase& c = GetParam();
    // ConvertBytes uses a fresh temporary folder, so the cases share no files.
    Conversion converted = ConvertBytes(c.input, c.kind, CopyrightHooks(c.copyright));
    EXPECT_EQ(converted.result, c.result);
    EXPECT_TRUE(SameBytes(converted.file, c.expected));
}

// The lambda gives each instance its case name, which must hold only letters and digits for gtest
// to accept it.
INSTANTIATE_TEST_SUITE_P(Files, ConvertFileChunks, ::testing::ValuesIn(ChunkCases()),
                         [](const auto& instance) { return instance.param.name; });

}  // namespace
}  // namespace norvaldi
