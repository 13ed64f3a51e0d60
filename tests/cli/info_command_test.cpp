/*
 * Tests the info subcommand of norvaldi-cli by building PNG and .sli files byte by byte, writing
 * them to a temporary folder and comparing the command's output lines. Sound files must yield one
 * line of facts each, as text or as a JSON object, and status 0; damaged ones must yield a
 * "damaged:" line or an "error" member on stdout and status 1. Further tests cover many files in
 * one run, standard input through "-", JSON escaping of file names, the labels written by the tag
 * subcommand and refused command lines.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cli_run.h"
#include "support/png_chunks.h"
#include "support/sli_files.h"
#include "support/temp_dir.h"

namespace norvaldi {
namespace {

using testing::Bytes;
using testing::BytesOf;
using testing::Chunk;
using testing::Concat;
using testing::Idat;
using testing::Iend;
using testing::Ihdr;
using testing::Png;
using testing::RunCli;
using testing::SliFile;
using testing::TextChunk;

// The header of an image of the colour type and bit depth, interlaced or not.
Bytes Header(std::uint32_t width, std::uint32_t height, std::uint8_t depth, std::uint8_t colourType,
             std::uint8_t interlace = 0) {
    // Compression and filter method are fixed at 0, the only values PNG defines, so only the given
    // fields vary.
    return Chunk("IHDR", testing::PNGHeaderData(testing::PNGHeader{width, height, depth, colourType, 0, 0, interlace}));
}

// Fills payloads whose content does not matter, such as the 6-byte PLTE, which is two black
// entries.
Bytes Zeros(std::size_t count) { return Bytes(count, 0); }

// name is also the file's name in the temporary folder; damaged cases leave json empty, because
// their JSON line carries text as the error.
struct InfoCase {
    std::string name;  // the file's name
    Bytes bytes;
    std::string text;  // its line after "NAME: "
    std::string json;  // its object after {"file":"PATH",
};

// A valid 480 x 172 PNG, embedded as the sheet of the .sli cases and cut short for kCutSheet.
const Bytes kSheet = Png({Ihdr(480, 172), Idat(40), Iend()});

// "お気に入り" in Shift-JIS.
const Bytes kShiftJisTitle = {0x82, 0xA8, 0x8B, 0x43, 0x82, 0xC9, 0x93, 0xFC, 0x82, 0xE8};

const std::vector<InfoCase> kSoundFiles = {
    {"plain.png", Png({Ihdr(162, 248), Idat(30), Iend()}),
     "PNG 162 x 248, RGB 8 bits, not interlaced, untagged, no Copyright",
     R"("type":"png","width":162,"height":248,"color":"RGB","depth":8,"interlace":"none","kind":"untagged","copyright":false})"},
    {"grey16_adam7.png", Png({Header(3, 5, 16, 0, 1), Idat(10), Iend()}),
     "PNG 3 x 5, grey 16 bits, Adam7 interlaced, untagged, no Copyright",
     R"("type":"png","width":3,"height":5,"color":"grey","depth":16,"interlace":"adam7","kind":"untagged","copyright":false})"},
    {"palette1.png", Png({Header(9, 9, 1, 3), Chunk("PLTE", Zeros(6)), Idat(10), Iend()}),
     "PNG 9 x 9, palette 1 bit, not interlaced, untagged, no Copyright",
     R"("type":"png","width":9,"height":9,"color":"palette","depth":1,"interlace":"none","kind":"untagged","copyright":false})"},
    // Another program's Description names no handset; a Copyright with a text is still one.
    {"rgba_other.png",
     Png({Header(7, 7, 8, 6), TextChunk("Description", "a sunset"), TextChunk("Copyright", "me"), Idat(10), Iend()}),
     "PNG 7 x 7, RGBA 8 bits, not interlaced, untagged, Copyright",
     R"("type":"png","width":7,"height":7,"color":"RGBA","depth":8,"interlace":"none","kind":"untagged","copyright":true})"},
    {"greyalpha_stamp.png", Png({Header(7, 7, 16, 4), Idat(10), TextChunk("Description", "KDSTMPAU"), Iend()}),
     "PNG 7 x 7, grey+alpha 16 bits, not interlaced, [STAMP], no Copyright",
     R"("type":"png","width":7,"height":7,"color":"grey+alpha","depth":16,"interlace":"none","kind":"[STAMP]","copyright":false})"},
    {"cross.sli", SliFile(kShiftJisTitle, 2, 2, kSheet),
     ".sli \"お気に入り\", five icons in a cross, sheet PNG 480 x 172, RGB 8 bits, not interlaced, untagged, no "
     "Copyright",
     R"("type":"sli","title":"お気に入り","arrangement":[2,2],"icons":"five icons in a cross","width":480,"height":172,)"
     R"("color":"RGB","depth":8,"interlace":"none","kind":"untagged","copyright":false})"},
    {"odd.sli", SliFile(BytesOf("a\"b"), 3, 7, Png({Ihdr(1, 1), Idat(4), Iend()})),
     ".sli \"a\"b\", unknown arrangement 3, 7, sheet PNG 1 x 1, RGB 8 bits, not interlaced, untagged, no Copyright",
     R"("type":"sli","title":"a\"b","arrangement":[3,7],"icons":null,"width":1,"height":1,)"
     R"("color":"RGB","depth":8,"interlace":"none","kind":"untagged","copyright":false})"},
};

// Dropping the last 20 bytes removes the 12-byte IEND and 8 bytes of the IDAT chunk, which starts
// at offset 33: the 8-byte signature plus the 25-byte IHDR chunk, 12 bytes of framing and 13 of
// data.
const Bytes kCutSheet = Bytes(kSheet.begin(), kSheet.end() - 20);

// Each text follows "damaged: " in the output; the .sli cases start from a valid file and change
// or cut it, and a broken embedded sheet gives the PNG reason after "the sheet inside: ".
const std::vector<InfoCase> kDamagedFiles = {
    {"text.png", BytesOf("just some text"), "neither a PNG file nor an .sli file", ""},
    {"empty.png", {}, "neither a PNG file nor an .sli file", ""},
    {"cut.png", kCutSheet, "the file ends inside the IDAT chunk at offset 33", ""},
    {"crc.png", Png({Ihdr(2, 2), testing::ChunkWithCrc("IDAT", Zeros(9), 7), Iend()}),
     "the CRC of the IDAT chunk at offset 33 is wrong", ""},
    {"no_iend.png", Png({Ihdr(2, 2), Idat(9)}), "the file ends before its IEND chunk", ""},
    {"no_idat.png", Png({Ihdr(2, 2), Iend()}), "no IDAT chunk before the IEND chunk", ""},
    {"idat_first.png", Png({Idat(9), Ihdr(2, 2), Iend()}), "the first chunk is IDAT, not IHDR", ""},
    {"rgb4.png", Png({Header(2, 2, 4, 2), Idat(9), Iend()}),
     "the IHDR chunk gives colour type 2 with 4 bits, which PNG does not have", ""},
    {"zero_width.png", Png({Header(0, 2, 8, 2), Idat(9), Iend()}), "the IHDR chunk gives a size of 0 x 2", ""},
    {"short_ihdr.png", Png({Chunk("IHDR", Zeros(12)), Idat(9), Iend()}), "the IHDR chunk holds 12 bytes, not 13", ""},
    {"bad_length.sli",
     [] {
         Bytes sli = SliFile(BytesOf("t"), 2, 2, kSheet);
         // The expected message puts this length at offset 48, so byte 51 is its last byte and
         // 0xFF makes it 255.
         sli[51] = 0xFF;  // the TITL length now points outside the file
         return sli;
     }(),
     "damaged .sli file: the block length 255 at offset 48 points outside the file", ""},
    {"short_title.sli",
     [] {
         Bytes sli = SliFile(BytesOf("t"), 2, 2, kSheet);
         sli[51] = 4;  // less than the TITL block's own length and tag
         return sli;
     }(),
     "damaged .sli file: the TITL block length 4 is shorter than its block header", ""},
    {"cut_header.sli",
     [] {
         Bytes sli = SliFile(BytesOf("t"), 2, 2, kSheet);
         sli.resize(70);  // inside the DLIH block's icon data kind
         return sli;
     }(),
     "damaged .sli file: the file ends before the DLIH block's arrangement bytes", ""},
    {"cut_sheet.sli", SliFile(BytesOf("t"), 2, 2, kCutSheet),
     "the sheet inside: the file ends inside the IDAT chunk at offset 33", ""},
};

// Rebuilds one --json line: the file member first, then the case's members, which already end with
// the closing brace.
std::string JsonLine(const std::string& path, const std::string& rest) {
    return "{\"file\":\"" + path + "\"," + rest + "\n";
}

class InfoCommandTest : public ::testing::Test {
protected:
    // Returns the full path, which is also how info names the file in its output.
    std::string Write(const InfoCase& c) {
        testing::WriteBytes(dir.File(c.name), c.bytes);
        return dir.File(c.name);
    }

    testing::TempDir dir;
};

// All sound files go into one run per format, so their lines must come in argument order and the
// status stays 0 for the whole list.
TEST_F(InfoCommandTest, SoundFilesGiveTheirFactsInTextAndJson) {
    std::vector<std::string> text = {"info"};
    std::vector<std::string> json = {"info", "--json"};
    std::string expectedText;
    std::string expectedJson;
    for (const InfoCase& c : kSoundFiles) {
        const std::string path = Write(c);
        text.push_back(path);
        json.push_back(path);
        expectedText += path + ": " + c.text + "\n";
        expectedJson += JsonLine(path, c.json);
    }
    const testing::CliRun textRun = RunCli(text);
    EXPECT_EQ(textRun.status, 0) << textRun.err;
    EXPECT_EQ(textRun.out, expectedText);
    const testing::CliRun jsonRun = RunCli(json);
    EXPECT_EQ(jsonRun.status, 0) << jsonRun.err;
    EXPECT_EQ(jsonRun.out, expectedJson);
    EXPECT_EQ(textRun.err + jsonRun.err, "");
}

// Each damaged file runs alone, so the status of 1 is its own; the reason goes to stdout, not
// stderr, in both formats.
TEST_F(InfoCommandTest, EachDamagedFileGivesItsReasonAndTheStatusOne) {
    for (const InfoCase& c : kDamagedFiles) {
        const std::string path = Write(c);
        const testing::CliRun text = RunCli({"info", path});
        EXPECT_EQ(text.status, 1) << c.name;
        EXPECT_EQ(text.out, path + ": damaged: " + c.text + "\n");
        const testing::CliRun json = RunCli({"info", "--json", path});
        EXPECT_EQ(json.status, 1) << c.name;
        EXPECT_EQ(json.out, JsonLine(path, "\"error\":\"" + c.text + "\"}"));
    }
}

// The tag rewriter's own chunks name the kind by its log label, for every handset kind.
TEST_F(InfoCommandTest, AFileTaggedByTheTagCommandShowsTheLabelTheTagLogPrinted) {
    const std::string path = Write({"icon.png", Png({Ihdr(20, 20), Idat(12), Iend()}), "", ""});
    const std::vector<std::string> kinds = {"a3012ca", "a5302ca", "a5401ca", "w21h",  "a5403ca", "a5406ca",
                                            "a5407ca", "w22h",    "w31h",    "frame", "stamp"};
    // The same file is retagged each round, so each info run sees only the latest tag.
    for (const std::string& kind : kinds) {
        const testing::CliRun tag = RunCli({"tag", "--kind", kind, "--copyright", path});
        ASSERT_EQ(tag.status, 0) << tag.err;
        // The label is the tag output up to and including its first ']'; with none, find gives
        // npos and npos + 1 wraps to 0, leaving an empty label that fails the comparison.
        const std::string label = tag.out.substr(0, tag.out.find(']') + 1);
        const testing::CliRun info = RunCli({"info", path});
        EXPECT_EQ(info.out, path + ": PNG 20 x 20, RGB 8 bits, not interlaced, " + label + ", Copyright\n") << kind;
    }
    // The plain PNG kind names no handset.
    ASSERT_EQ(RunCli({"tag", "--kind", "png", path}).status, 0);
    EXPECT_EQ(RunCli({"info", path}).out, path + ": PNG 20 x 20, RGB 8 bits, not interlaced, untagged, no Copyright\n");
}

TEST_F(InfoCommandTest, EveryFileGetsItsLineInOrderAndOneDamagedFileMakesTheStatusOne) {
    const std::string sound = Write(kSoundFiles[0]);
    const std::string damaged = Write(kDamagedFiles[2]);
    const std::string missing = dir.File("missing.png");
    // A missing file, a damaged one and a repeated one: the run carries on past each failure and
    // one failure is enough for status 1.
    const testing::CliRun run = RunCli({"info", sound, missing, damaged, sound});
    EXPECT_EQ(run.status, 1);
    const std::string soundLine = sound + ": " + kSoundFiles[0].text + "\n";
    ASSERT_EQ(run.out.substr(0, soundLine.size()), soundLine);
    const std::string rest = run.out.substr(soundLine.size());
    // Only the start of the missing file's line is fixed, since the reason after "cannot be read:
    // " is not part of the expectation.
    EXPECT_TRUE(rest.starts_with(missing + ": cannot be read: ")) << rest;
    EXPECT_TRUE(rest.ends_with(damaged + ": damaged: " + kDamagedFiles[2].text + "\n" + soundLine)) << rest;
}

TEST_F(InfoCommandTest, ADashReadsStandardInput) {
    for (const InfoCase& c : kSoundFiles) {
        // Standard input gets the file's bytes, and "-" stands as the name in the output line.
        const testing::CliRun run = RunCli({"info", "-"}, {.input = c.bytes});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "-: " + c.text + "\n") << c.name;
    }
}

TEST_F(InfoCommandTest, JsonKeepsAnyFileNameValid) {
    // A quote, a backslash, a control character and a byte that is no UTF-8.
    const std::string name = std::string("we\"ird\\\x01") + "\xFF" + "é.png";
    testing::WriteBytes(dir.File(name), kSoundFiles[0].bytes);
    const testing::CliRun run = RunCli({"info", "--json", dir.File(name)});
    EXPECT_EQ(run.status, 0);
    const std::string escaped = dir.File("") + "we\\\"ird\\\\\\u0001\xEF\xBF\xBD" + "é.png";
    EXPECT_EQ(run.out, JsonLine(escaped, kSoundFiles[0].json));
}

// No fixture, since no files are needed: no file at all and an unknown option are both usage
// errors with status 2.
TEST(InfoCommand, WrongCommandLines) {
    const testing::CliRun none = RunCli({"info"});
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.err.find("info needs files"), std::string::npos) << none.err;
    const testing::CliRun unknown = RunCli({"info", "--xml", "a.png"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("unknown option \"--xml\""), std::string::npos) << unknown.err;
}

}  // namespace
}  // namespace norvaldi
