/*
 * Decides the program's language from the locale variables. The general UserLanguage tries
 * LANGUAGE, LC_ALL, LC_MESSAGES and LANG in turn through the lookup it is given, and the first
 * non-empty value decides. The overload without arguments gives it a lookup over getenv.
 */
#include "platform/user_language.h"

#include <array>
#include <cstdlib>

namespace norvaldi {

namespace {

// "ja" must be the whole locale or be followed by '_', '.' or '@', so "ja_JP.UTF-8" counts as
// Japanese but "jav" does not.
bool NamesJapanese(std::string_view locale) {
    if (!locale.starts_with("ja")) return false;
    return locale.size() == 2 || locale[2] == '_' || locale[2] == '.' || locale[2] == '@';
}

// LANGUAGE holds a colon-separated list of preferences; the first one is the user's choice.
std::string_view FirstPreference(std::string_view value) { return value.substr(0, value.find(':')); }

}  // namespace

Language UserLanguage(const EnvironmentLookup& lookup) {
    constexpr std::array<std::string_view, 4> kVariables = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    for (std::string_view name : kVariables) {
        std::optional<std::string> value = lookup(name);
        if (!value || value->empty()) continue;
        std::string_view locale = name == "LANGUAGE" ? FirstPreference(*value) : std::string_view(*value);
        // A LANGUAGE value that starts with ':' has an empty first entry, so the search goes on to
        // LC_ALL.
        if (locale.empty()) continue;
        return NamesJapanese(locale) ? Language::Japanese : Language::English;
    }
    return Language::English;
}

Language UserLanguage() {
    return UserLanguage([](std::string_view name) -> std::optional<std::string> {
        const char* value = std::getenv(std::string(name).c_str());
        if (value == nullptr) return std::nullopt;
        return std::string(value);
    });
}

}  // namespace norvaldi
