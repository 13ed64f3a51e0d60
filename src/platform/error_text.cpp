/*
 * Builds the sentence a person reads for an ErrorFacts. SentenceOf picks the English and Japanese
 * templates for the kind, and Fill replaces each {name} with the path or an argument. A detail
 * kind gets its parent's filled sentence in front, joined by ": ". English then adds the path in
 * front and the system's reason at the end, while Japanese returns as filled. The std::exception
 * overloads turn the program's Exception into its facts and fall back to what() for anything else.
 */
#include "platform/error_text.h"

#include <locale.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>

namespace norvaldi {

namespace {

// One kind's sentence in each language. "{0}", "{1}" ... stand for the arguments and "{path}"
// for the path; an English sentence never holds the path, which goes in front of it. A detail
// (within set) follows the sentence of the error it details.
struct ErrorSentence {
    std::string_view english;
    std::string_view japanese;
    // Set only for the Bmp detail kinds, each of which points at BmpInvalid.
    std::optional<ErrorKind> within = std::nullopt;
};

// A switch rather than a table, so that the compiler names a kind left without its sentence.
ErrorSentence SentenceOf(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::FixedText: return {"{0}", "{0}"};
        case ErrorKind::ReadError: return {"read error", "ストリームの読み込みエラー"};
        case ErrorKind::WriteError: return {"write error", "ストリームへの書き込みエラー"};
        case ErrorKind::CannotCreateFile: return {"cannot create file", "ファイル {path} を作成できません"};
        case ErrorKind::CannotOpenFile: return {"cannot open file", "ファイル {path} を開けません"};
        case ErrorKind::BitmapTooLarge:
            return {"bitmap too large ({0} x {1} pixels, {2} bits): the pixels may take up to {3} bytes",
                    "ビットマップが大きすぎます ({0} × {1} ピクセル、{2} ビット): 画素は {3} バイトまでです"};
        case ErrorKind::BitmapOutOfMemory:
            return {"not enough memory for the bitmap", "ビットマップのメモリを確保できません"};
        case ErrorKind::ScanLineOutOfRange:
            return {"scan line {0} is outside the bitmap", "走査線の番号 {0} がビットマップの範囲外です"};
        case ErrorKind::BmpInvalid: return {"invalid bitmap file", "ビットマップ ファイルが不正です"};
        case ErrorKind::BmpHeaderEndsEarly:
            return {"the file header ends early", "ヘッダーが途中で切れています", ErrorKind::BmpInvalid};
        case ErrorKind::BmpInfoHeaderEndsEarly:
            return {"the info header ends early", "情報ヘッダーが途中で切れています", ErrorKind::BmpInvalid};
        case ErrorKind::BmpBitMasksEndEarly:
            return {"the bit masks end early", "ビット マスクが途中で切れています", ErrorKind::BmpInvalid};
        case ErrorKind::BmpColorTableEndsEarly:
            return {"the colour table ends early", "カラー テーブルが途中で切れています", ErrorKind::BmpInvalid};
        case ErrorKind::BmpPixelDataEndsEarly:
            return {"the pixel data end early", "画素データが途中で切れています", ErrorKind::BmpInvalid};
        case ErrorKind::BmpNoSignature:
            return {"it does not start with \"BM\"", "BM で始まっていません", ErrorKind::BmpInvalid};
        case ErrorKind::BmpInfoHeaderSize:
            return {"an info header of {0} bytes is not supported", "情報ヘッダーの大きさ {0} には対応していません",
                    ErrorKind::BmpInvalid};
        case ErrorKind::BmpCompression:
            return {"compression {0} is not supported", "圧縮形式 {0} には対応していません", ErrorKind::BmpInvalid};
        case ErrorKind::BmpBitMasks:
            return {"these {0}-bit bit masks are not supported", "{0} ビットのビット マスクには対応していません",
                    ErrorKind::BmpInvalid};
        case ErrorKind::BmpBitCount:
            return {"{0} bits per pixel are not supported", "1 ピクセルあたり {0} ビットには対応していません",
                    ErrorKind::BmpInvalid};
        case ErrorKind::BmpBitMasksNotAllowed:
            return {"{0} bits per pixel take no bit masks", "{0} ビットにビット マスクは使えません",
                    ErrorKind::BmpInvalid};
        case ErrorKind::BmpSize:
            return {"a width of {0} and a height of {1} cannot be used", "幅 {0}、高さ {1} は使えません",
                    ErrorKind::BmpInvalid};
        case ErrorKind::BmpPlanes:
            return {"the number of planes is not 1", "プレーン数が 1 ではありません", ErrorKind::BmpInvalid};
        case ErrorKind::BmpTooManyColors:
            return {"{0} colours are too many for the colour table", "カラー テーブルの {0} 色は多すぎます",
                    ErrorKind::BmpInvalid};
        case ErrorKind::BmpPixelDataOverlaps:
            return {"the pixel data at offset {0} overlap the headers",
                    "画素データの位置 {0} がヘッダーと重なっています", ErrorKind::BmpInvalid};
        case ErrorKind::BmpTooLarge:
            return {"{0} x {1} pixels are too many", "{0} × {1} ピクセルは大きすぎます", ErrorKind::BmpInvalid};
        case ErrorKind::BmpUnreadable: return {"it cannot be read", "読み込めません", ErrorKind::BmpInvalid};
        case ErrorKind::UnsupportedClipboardFormat:
            return {"unsupported clipboard format", "サポートされていないクリップボード形式です"};
        case ErrorKind::AssignNil: return {"cannot assign (nil) to a {0}", "(nil) を {0} に代入できません"};
        case ErrorKind::AssignIncompatible: return {"cannot assign a {0} to a {1}", "{0} を {1} に代入できません"};
        case ErrorKind::UnknownPictureExtension:
            return {"unknown picture file extension ({0})", "不明な画像ファイルの拡張子です ({0})"};
        case ErrorKind::NoTextConversion: return {"no conversion from {0} to {1}", "{0} から {1} への変換はできません"};
    }
    return {"{0}", "{0}"};  // no kind of the program's: whatever text it carries
}

constexpr std::string_view kPathName = "path";
constexpr std::string_view kPathPlaceholder = "{path}";
constexpr std::string_view kJoint = ": ";

std::string_view Template(const ErrorSentence& sentence, Language language) {
    return language == Language::Japanese ? sentence.japanese : sentence.english;
}

std::string ArgumentText(const ErrorArgument& argument) {
    // A number is printed in decimal; a string is used as it stands.
    if (const auto* number = std::get_if<std::int64_t>(&argument)) return std::to_string(*number);
    return std::get<std::string>(argument);
}

// The text of a placeholder's name: "path" or an argument's index.
std::string Placeholder(std::string_view name, const ErrorFacts& facts) {
    // Other names are read as decimal digits. An index past the arguments gives an empty string,
    // so {2} with two arguments vanishes rather than raising.
    if (name == kPathName) return facts.path;
    std::size_t index = 0;
    for (char digit : name) index = index * 10 + static_cast<std::size_t>(digit - '0');
    return index < facts.arguments.size() ? ArgumentText(facts.arguments[index]) : std::string();
}

std::string Fill(std::string_view sentence, const ErrorFacts& facts) {
    std::string text;
    // With "scan line {0} is outside the bitmap" and argument 7, this copies "scan line ", puts
    // "7" for {0}, then finds no further '{' and appends the rest.
    for (std::size_t at = 0; at < sentence.size();) {
        const std::size_t open = sentence.find('{', at);
        const std::size_t close = open == std::string_view::npos ? open : sentence.find('}', open);
        // A '{' with no closing '}' is kept as literal text together with everything after it.
        if (close == std::string_view::npos) {
            text += sentence.substr(at);
            break;
        }
        text += sentence.substr(at, open - at);
        text += Placeholder(sentence.substr(open + 1, close - open - 1), facts);
        at = close + 1;
    }
    return text;
}

// The system's reason in English whatever the process's locale, since the sentence around it is.
std::string SystemReason(ErrorKind kind, int systemError) {
    // Opening a file fails this way only when a share-mode lock of another program refuses it.
    const bool opening = kind == ErrorKind::CannotOpenFile || kind == ErrorKind::CannotCreateFile;
    if (opening && systemError == EWOULDBLOCK) return "the file is in use by another program";
    // Made once for the process; strerror_l with the C locale gives the untranslated message
    // whatever setlocale chose.
    static const locale_t english = ::newlocale(LC_ALL_MASK, "C", locale_t{});
    // If that locale cannot be made, only the number is reported.
    if (english == locale_t{}) return "error " + std::to_string(systemError);
    return ::strerror_l(systemError, english);
}

}  // namespace

std::string ErrorText(const ErrorFacts& facts, Language language) {
    const ErrorSentence sentence = SentenceOf(facts.kind);
    std::string text = Fill(Template(sentence, language), facts);
    // A detail reads like "invalid bitmap file: the bit masks end early"; the parent sentence is
    // filled from the same facts.
    if (sentence.within)
        text = Fill(Template(SentenceOf(*sentence.within), language), facts) + std::string(kJoint) + text;
    // Japanese gets no path in front and no system reason; the path appears only where its
    // template holds {path}.
    if (language == Language::Japanese) return text;
    // For CannotCreateFile on "out.bmp" with an errno, this gives "out.bmp: cannot create file: "
    // followed by the system's reason.
    if (!facts.path.empty()) text = facts.path + std::string(kJoint) + text;
    if (facts.systemError != 0) text += std::string(kJoint) + SystemReason(facts.kind, facts.systemError);
    return text;
}

std::string ErrorText(const std::exception& error, Language language) {
    if (const auto* exception = dynamic_cast<const Exception*>(&error)) return ErrorText(exception->Facts(), language);
    return error.what();
}

std::string ErrorTextAfterPath(const std::exception& error, Language language) {
    const auto* exception = dynamic_cast<const Exception*>(&error);
    // Japanese sentences carry the path inside the template, so they are returned whole.
    if (exception == nullptr || language == Language::Japanese) return ErrorText(error, language);
    ErrorFacts facts = exception->Facts();
    // An empty path skips the prefix in ErrorText; the system reason is still added.
    facts.path.clear();
    return ErrorText(facts, language);
}

bool ErrorTextNamesPath(const std::exception& error, Language language) {
    const auto* exception = dynamic_cast<const Exception*>(&error);
    if (exception == nullptr || exception->Facts().path.empty()) return false;
    if (language != Language::Japanese) return true;
    // In English a set path is always put in front. In Japanese only the templates holding {path},
    // which are CannotCreateFile and CannotOpenFile, name it.
    return SentenceOf(exception->Facts().kind).japanese.find(kPathPlaceholder) != std::string_view::npos;
}

}  // namespace norvaldi
