#include <QCoreApplication>
#include <QString>

#include <cstdlib>
#include <string_view>

#include <gtest/gtest.h>

#include "desktop/application.h"
#include "platform/user_language.h"
#include "support/application_environment.h"
#include "support/qt_printers.h"

namespace norvaldi {
namespace {

// The texts of one caption in either language.
QString AddCaption(Language language) {
    return language == Language::Japanese ? QStringLiteral("追加(&A)") : QStringLiteral("&Add");
}

QString TranslatedAddCaption() { return QCoreApplication::translate("TForm1", "&Add"); }

// These tests run once under a Japanese and once under an English locale, set through LANG with
// every variable that would outrank it empty; the language the test expects is read from LANG
// here, apart from the program's own detection.
Language LanguageTheTestSet() {
    const char* lang = std::getenv("LANG");
    return lang != nullptr && std::string_view(lang).starts_with("ja_") ? Language::Japanese : Language::English;
}

TEST(Language, TheApplicationSpeaksTheLanguageOfTheLocale) {
    EXPECT_EQ(Application->CurrentLanguage(), LanguageTheTestSet());
    EXPECT_EQ(TranslatedAddCaption(), AddCaption(LanguageTheTestSet()));
}

TEST(Language, SetLanguageSwitchesTheProgramsTexts) {
    for (Language language : {Language::Japanese, Language::English, Language::Japanese}) {
        Application->SetLanguage(language);
        EXPECT_EQ(Application->CurrentLanguage(), language);
        EXPECT_EQ(TranslatedAddCaption(), AddCaption(language));
    }
}

}  // namespace
}  // namespace norvaldi
