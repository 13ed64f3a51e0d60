#include "desktop/fonts.h"

#include <QFontInfo>
#include <QStringList>

#include <gtest/gtest.h>

#include "support/application_environment.h"
#include "support/ipa_fonts.h"

namespace norvaldi {
namespace {

// Where the original families are missing, as on this system, the IPA twins draw the text.
TEST(MakeFont, FallsBackToTheMetricTwinAtTheGivenPixelSize) {
    if (!testing::IpaFontsInstalled()) GTEST_SKIP() << testing::kIpaFontsMissing;
    struct Case {
        std::string_view family;
        const char* drawnWith;
        int pixelSize;
    };
    const Case cases[] = {
        {kFontPGothic, "IPAPGothic", 12},
        {kFontGothic, "IPAGothic", 12},
        {kFontGothic, "IPAGothic", 16},
    };
    for (const Case& c : cases) {
        QFont font = MakeFont(c.family, c.pixelSize);
        QFontInfo drawn(font);
        EXPECT_EQ(font.families().value(0).toStdString(), c.family);
        EXPECT_EQ(drawn.family(), c.drawnWith) << c.family;
        EXPECT_EQ(drawn.pixelSize(), c.pixelSize) << c.family;
    }
}

}  // namespace
}  // namespace norvaldi
