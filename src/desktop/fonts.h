#pragma once

#include <string_view>

#include <QFont>

namespace norvaldi {

inline constexpr std::string_view kFontPGothic = "ＭＳ Ｐゴシック";
inline constexpr std::string_view kFontGothic = "ＭＳ ゴシック";

// A font of the family the windows were drawn with, falling back to its metric twin from
// the IPA fonts where the original is not installed; pixelSize is the character height.
QFont MakeFont(std::string_view family, int pixelSize);

}  // namespace norvaldi
