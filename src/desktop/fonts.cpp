#include "desktop/fonts.h"

#include <array>
#include <utility>

#include <QStringList>

namespace norvaldi {

namespace {

// The IPA fonts share the widths of the families they stand in for, so captions fit the
// control sizes they were laid out for.
constexpr std::array<std::pair<std::string_view, std::string_view>, 2> kMetricTwins = {{
    {kFontPGothic, "IPAPGothic"},
    {kFontGothic, "IPAGothic"},
}};

QString ToQString(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

QFont MakeFont(std::string_view family, int pixelSize) {
    QStringList families{ToQString(family)};
    for (const auto& [original, twin] : kMetricTwins) {
        if (original == family) families << ToQString(twin);
    }
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(pixelSize);
    return font;
}

}  // namespace norvaldi
