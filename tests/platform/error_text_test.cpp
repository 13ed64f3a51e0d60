/*
 * Checks ErrorText and ErrorTextNamesPath over a table of exceptions, from file errors built from
 * a path and an errno to fact-based errors and plain text. Each case gives the English and
 * Japanese sentence, whether each one names the path, and requires what() to equal the English
 * sentence. A second test sets a Japanese process locale and checks that the system reason stays
 * English.
 */
#include "platform/error_text.h"

#include <cerrno>
#include <clocale>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "platform/exceptions.h"

namespace norvaldi {
namespace {

struct ErrorTextCase {
    const char* name;
    // A factory rather than an object, so each run gets its own exception; the shared_ptr to
    // std::exception lets one table hold every exception type.
    std::function<std::shared_ptr<std::exception>()> make;
    std::string english;
    std::string japanese;
    // Whether the sentence in that language contains the file's path; the write error with a path
    // names it in English but not in Japanese.
    bool englishNamesPath;
    bool japaneseNamesPath;
};

// Captures the constructor arguments by value and builds the exception only when called, so each
// row needs one line whatever the exception type.
template <typename Error, typename... Arguments>
std::function<std::shared_ptr<std::exception>()> Make(Arguments... arguments) {
    return [=] { return std::make_shared<Error>(arguments...); };
}

// EWOULDBLOCK gets a sentence of its own instead of the system reason, and a path with no errno
// ends the sentence after "cannot create file".
const ErrorTextCase kCases[] = {
    {"missing file", Make<EFOpenError>("nothere.png", ENOENT),
     "nothere.png: cannot open file: No such file or directory", "ファイル nothere.png を開けません", true, true},
    {"open refused by a share mode", Make<EFOpenError>("a.png", EWOULDBLOCK),
     "a.png: cannot open file: the file is in use by another program", "ファイル a.png を開けません", true, true},
    {"file not writable", Make<EFCreateError>("/sheets/out.png", EACCES),
     "/sheets/out.png: cannot create file: Permission denied", "ファイル /sheets/out.png を作成できません", true, true},
    {"create without a reason", Make<EFCreateError>("out.png"), "out.png: cannot create file",
     "ファイル out.png を作成できません", true, true},
    {"write error of a stream", Make<EWriteError>(), "write error", "ストリームへの書き込みエラー", false, false},
    {"write error of a file", Make<EWriteError>("out.png", ENOSPC), "out.png: write error: No space left on device",
     "ストリームへの書き込みエラー", true, false},
    {"read error", Make<EReadError>(), "read error", "ストリームの読み込みエラー", false, false},
    {"bitmap too large",
     [] {
         return std::make_shared<EOutOfResources>(
             ErrorFacts(ErrorKind::BitmapTooLarge,
                        {std::int64_t{70000}, std::int64_t{70000}, std::int64_t{24}, std::int64_t{1} << 30}));
     },
     "bitmap too large (70000 x 70000 pixels, 24 bits): the pixels may take up to 1073741824 bytes",
     "ビットマップが大きすぎます (70000 × 70000 ピクセル、24 ビット): 画素は 1073741824 バイトまでです", false, false},
    {"bitmap file detail",
     [] { return std::make_shared<EInvalidGraphic>(ErrorFacts(ErrorKind::BmpTooManyColors, {std::int64_t{300}})); },
     "invalid bitmap file: 300 colours are too many for the colour table",
     "ビットマップ ファイルが不正です: カラー テーブルの 300 色は多すぎます", false, false},
    {"bitmap file without signature",
     [] { return std::make_shared<EInvalidGraphic>(ErrorFacts(ErrorKind::BmpNoSignature)); },
     "invalid bitmap file: it does not start with \"BM\"", "ビットマップ ファイルが不正です: BM で始まっていません",
     false, false},
    {"names in the sentence",
     [] {
         return std::make_shared<EConvertError>(
             ErrorFacts(ErrorKind::AssignIncompatible, {std::string("TZYLPNG"), std::string("TBitmap")}));
     },
     "cannot assign a TZYLPNG to a TBitmap", "TZYLPNG を TBitmap に代入できません", false, false},
    {"fixed text", Make<EInvalidGraphic>(std::string("PNG LoadStream: Not PNG Format")),
     "PNG LoadStream: Not PNG Format", "PNG LoadStream: Not PNG Format", false, false},
    {"fixed text with braces", Make<Exception>(std::string("{0} {path}")), "{0} {path}", "{0} {path}", false, false},
    {"another library's exception", Make<std::runtime_error>("out of order"), "out of order", "out of order", false,
     false},
};

TEST(ErrorText, SaysWhatHappenedInEachLanguage) {
    for (const ErrorTextCase& c : kCases) {
        // The exception is made once and then checked through all four calls and what(), so every
        // result describes the same object.
        const std::shared_ptr<std::exception> error = c.make();
        EXPECT_EQ(ErrorText(*error, Language::English), c.english) << c.name;
        EXPECT_EQ(ErrorText(*error, Language::Japanese), c.japanese) << c.name;
        EXPECT_EQ(ErrorTextNamesPath(*error, Language::English), c.englishNamesPath) << c.name;
        EXPECT_EQ(ErrorTextNamesPath(*error, Language::Japanese), c.japaneseNamesPath) << c.name;
        // The exception's own text is the English one, for whoever catches it without a language.
        EXPECT_EQ(std::string(error->what()), c.english) << c.name;
    }
}

TEST(ErrorText, TheReasonIsEnglishWhateverTheProcessLocale) {
    // The windows set the process locale from the environment; the reason must not follow it
    // into another language than the sentence around it.
    const std::string before = ::setlocale(LC_ALL, nullptr);
    // The test needs a Japanese locale on the system and skips without one; the earlier locale
    // name was copied into a std::string because setlocale's returned text may be overwritten by
    // the next call.
    if (::setlocale(LC_ALL, "ja_JP.UTF-8") == nullptr) GTEST_SKIP() << "no Japanese locale on this system";
    const std::string text = ErrorText(EFOpenError("x.png", ENOENT), Language::English);
    ::setlocale(LC_ALL, before.c_str());
    // The locale is restored before this check, so the process goes back to its earlier locale
    // whatever the result.
    EXPECT_EQ(text, "x.png: cannot open file: No such file or directory");
}

}  // namespace
}  // namespace norvaldi
