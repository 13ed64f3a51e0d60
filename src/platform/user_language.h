#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace norvaldi {

// The languages the program speaks: the system's own Japanese texts, or English for every
// other locale.
enum class Language { English, Japanese };

// Looks up an environment variable; nullopt when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The user's language from the locale variables, in gettext's order of precedence: the first
// entry of LANGUAGE, then LC_ALL, LC_MESSAGES and LANG; the first that is set and not empty
// decides. Japanese when that value names "ja" (alone or followed by "_", "." or "@").
Language UserLanguage(const EnvironmentLookup& lookup);
// The same, read from this process's environment.
Language UserLanguage();

}  // namespace norvaldi
