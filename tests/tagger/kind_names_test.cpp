/*
 * Checks that kind codes and their names convert both ways, and that certain result codes come out
 * as error log lines.
 */
#include <gtest/gtest.h>

#include "tagger/tag_rewriter.h"

namespace norvaldi {
namespace {

TEST(KindFromName, KnowsEveryNameAndCode) {
    // Indexed by kind code, so the order must match codes 0 through kKindCount minus one.
    const char* names[] = {"auto",    "a3012ca", "a5302ca", "a5401ca", "w21h",  "a5403ca", "a5406ca",
                           "a5407ca", "w22h",    "w31h",    "frame",   "stamp", "png"};
    for (std::uint8_t kind = 0; kind < kKindCount; ++kind) {
        EXPECT_EQ(KindName(kind), names[kind]);
        EXPECT_EQ(KindFromName(names[kind]), kind) << names[kind];
        // The decimal form of a code names the same kind.
        EXPECT_EQ(KindFromName(std::to_string(kind)), kind) << int{kind};
    }
    // Name lookup ignores letter case.
    EXPECT_EQ(KindFromName("A3012CA"), kKindA3012CA);
    EXPECT_EQ(KindFromName("Frame"), kKindFrame);
}

TEST(KindFromName, RefusesWhatNamesNoKind) {
    // Sign characters, spaces, trailing characters, partial names and unused codes are all
    // refused.
    for (const char* text : {"", "13", "255", "256", "-1", "+1", "1x", " 1", "auto ", "penck", "a3012", "icon"}) {
        EXPECT_EQ(KindFromName(text), std::nullopt) << '"' << text << '"';
    }
}

TEST(ConvertLogLine, ReportsEveryOtherResultAsAnErrorWithItsCode) {
    // Each of these codes yields "[ERROR](code)" followed by the unchanged text.
    EXPECT_EQ(ConvertLogLine(0, "images/a.png"), "[ERROR](0)images/a.png");
    EXPECT_EQ(ConvertLogLine(13, "a.png"), "[ERROR](13)a.png");
    EXPECT_EQ(ConvertLogLine(14, "images/a.png"), "[ERROR](14)images/a.png");
    EXPECT_EQ(ConvertLogLine(17, "x"), "[ERROR](17)x");
}

}  // namespace
}  // namespace norvaldi
