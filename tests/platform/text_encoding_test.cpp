/*
 * Checks conversion between UTF-8 and code page 932 Shift JIS in both directions: mapped
 * characters give their bytes, and whatever cannot be converted turns into question marks, as the
 * cases spell out.
 */
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "platform/text_encoding.h"

namespace norvaldi {
namespace {

struct EncodingCase {
    const char* name;
    std::string utf8;
    std::string shiftJis;
};

// Makes gtest print a case by its name instead of dumping its byte strings.
void PrintTo(const EncodingCase& c, std::ostream* out) { *out << c.name; }

class ShiftJisEncoding : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(ShiftJisEncoding, GivesCodePage932BytesAndAQuestionMarkForEachCharacterItCannotHold) {
    EXPECT_EQ(Utf8ToShiftJis(GetParam().utf8), GetParam().shiftJis);
}

// Each instance is named after its name field. A valid character that code page 932 lacks costs
// one '?', whatever its UTF-8 length, as the four-byte emoji shows.
INSTANTIATE_TEST_SUITE_P(Texts, ShiftJisEncoding,
                         ::testing::Values(EncodingCase{"Empty", "", ""},
                                           EncodingCase{"Ascii", "icon 01~\\", "icon 01~\\"},
                                           EncodingCase{"Katakana", "アイコン", "\x83\x41\x83\x43\x83\x52\x83\x93"},
                                           EncodingCase{"HalfWidthKatakana", "ｱｲｺﾝ", "\xB1\xB2\xBA\xDD"},
                                           // Circled digits exist only in the NEC extension that code page 932 adds.
                                           EncodingCase{"CodePage932Extension", "①髙", "\x87\x40\xFB\xFC"},
                                           EncodingCase{"EuroSign", "€uro", "?uro"},
                                           EncodingCase{"AccentedLatin", "café", "caf?"},
                                           EncodingCase{"Emoji", "a😀b", "a?b"},
                                           EncodingCase{"EveryUnmappableCharacter", "€😀アé", "??\x83\x41?"}),
                         [](const auto& test) { return std::string(test.param.name); });

// Broken UTF-8 instead costs one '?' per byte: the cut three-byte sequence gives two, the overlong
// slash two, the encoded surrogate three and the code point past the last one four, and the ASCII
// byte after a cut sequence is kept.
INSTANTIATE_TEST_SUITE_P(InvalidUtf8, ShiftJisEncoding,
                         ::testing::Values(EncodingCase{"StrayByte",
                                                        "a\xFF"
                                                        "b",
                                                        "a?b"},
                                           EncodingCase{"LoneContinuationByte", "ア\x80", "\x83\x41?"},
                                           EncodingCase{"SequenceCutAtTheEnd", "a\xE3\x82", "a??"},
                                           EncodingCase{"SequenceCutBeforeAscii",
                                                        "\xE3\x82"
                                                        "a",
                                                        "??a"},
                                           EncodingCase{"OverlongSlash", "\xC0\xAF", "??"},
                                           EncodingCase{"Surrogate", "\xED\xA0\x80", "???"},
                                           EncodingCase{"PastTheLastCodePoint", "\xF4\x90\x80\x80", "????"}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(ShiftJisDecoding, GivesUtf8AndAQuestionMarkForEachBrokenCharacter) {
    EXPECT_EQ(ShiftJisToUtf8("\x83\x41\x83\x43\x83\x52\x83\x93 \x87\x40\xB1"), "アイコン ①ｱ");
    // A lead byte with nothing after it becomes one '?'.
    EXPECT_EQ(ShiftJisToUtf8("icon\x83"), "icon?");
    // The whole unassigned pair gives one '?', and the following 'a' is read on its own.
    EXPECT_EQ(ShiftJisToUtf8("\x83\x41\x85\x40"
                             "a"),
              "ア?a");                              // a pair in an unassigned row
    // A lead byte with a bad trail gives one '?', and the trail byte is then read by itself, so
    // the '!' survives.
    EXPECT_EQ(ShiftJisToUtf8("\x83!\xA0"), "?!?");  // "!" cannot trail a lead byte; A0 is no character
}

}  // namespace
}  // namespace norvaldi
