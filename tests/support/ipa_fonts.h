#pragma once

#include <QFontDatabase>
#include <QString>

namespace norvaldi::testing {

// Whether the IPA Gothic fonts, the twins the windows fall back to, are installed: tests of the
// drawn font skip with this reason where they are not.
inline bool IpaFontsInstalled() {
    const QStringList families = QFontDatabase::families();
    return families.contains(QStringLiteral("IPAPGothic")) && families.contains(QStringLiteral("IPAGothic"));
}

inline constexpr const char* kIpaFontsMissing = "the IPA Gothic fonts are not installed (Debian: fonts-ipafont-gothic)";

}  // namespace norvaldi::testing
