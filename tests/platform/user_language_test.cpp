/*
 * Checks which language UserLanguage picks from the locale variables. The variables come through a
 * lookup function rather than the real environment, so each case sees only its own map.
 */
#include "platform/user_language.h"

#include <map>

#include <gtest/gtest.h>

namespace norvaldi {
namespace {

struct LanguageCase {
    std::map<std::string, std::string> environment;
    Language expected;
};

class UserLanguageTest : public testing::TestWithParam<LanguageCase> {};

TEST_P(UserLanguageTest, FollowsTheFirstSetLocaleVariable) {
    const LanguageCase& c = GetParam();
    // An absent variable gives nullopt, which the cases keep apart from a variable set to an empty
    // string.
    Language language = UserLanguage([&](std::string_view name) -> std::optional<std::string> {
        auto found = c.environment.find(std::string(name));
        if (found == c.environment.end()) return std::nullopt;
        return found->second;
    });
    EXPECT_EQ(language, c.expected);
}

// LANGUAGE is consulted first, even beside LC_ALL=C, and the first entry of its colon list
// decides. An empty LC_ALL or an all-empty LANGUAGE falls through to LANG, and only the language
// code ja counts, not jam.
INSTANTIATE_TEST_SUITE_P(
    Locales, UserLanguageTest,
    testing::Values(LanguageCase{{}, Language::English},                          //
                    LanguageCase{{{"LANG", "C"}}, Language::English},             //
                    LanguageCase{{{"LANG", "ja_JP.UTF-8"}}, Language::Japanese},  //
                    LanguageCase{{{"LANG", "ja"}}, Language::Japanese},           //
                    LanguageCase{{{"LANG", "jam_JM"}}, Language::English},        //
                    LanguageCase{{{"LC_MESSAGES", "ja_JP.eucJP"}, {"LANG", "C"}}, Language::Japanese},
                    LanguageCase{{{"LC_ALL", "en_US.UTF-8"}, {"LANG", "ja_JP.UTF-8"}}, Language::English},
                    LanguageCase{{{"LC_ALL", ""}, {"LANG", "ja_JP.UTF-8"}}, Language::Japanese},
                    LanguageCase{{{"LANGUAGE", "ja:en"}, {"LC_ALL", "C"}}, Language::Japanese},
                    LanguageCase{{{"LANGUAGE", "en:ja"}, {"LANG", "ja_JP.UTF-8"}}, Language::English},
                    LanguageCase{{{"LANGUAGE", ":"}, {"LANG", "ja_JP@cjknarrow"}}, Language::Japanese}));

}  // namespace
}  // namespace norvaldi
