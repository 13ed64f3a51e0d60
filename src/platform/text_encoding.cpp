#include "platform/text_encoding.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>

#include "platform/exceptions.h"

namespace norvaldi {

namespace {

// iconv's name for code page 932: Shift-JIS with the NEC and IBM extensions Windows uses.
constexpr const char* kShiftJisCode = "CP932";
constexpr const char* kUtf8Code = "UTF-8";
constexpr char kReplacement = '?';  // the same byte in both encodings

// How many bytes of the input one unconvertible character takes, so that it is skipped whole.
using CharacterLength = std::size_t (*)(std::string_view at);

// The length of the well-formed UTF-8 sequence at the start of text, 0 when there is none
// (a stray continuation byte, an overlong form, a surrogate, a code point past U+10FFFF or a
// sequence cut short).
std::size_t WellFormedUtf8Length(std::string_view text) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (lead < 0xC2 || lead > 0xF4 || text.size() < length) return 0;
    // The second byte's range is narrowed for the leads that would otherwise allow overlong
    // forms (E0, F0), surrogates (ED) or code points past U+10FFFF (F4).
    unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    if (byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    }
    return length;
}

// A lead byte and a byte that may trail it count as one character, so a bad pair gives one
// "?"; a lead byte before anything else is a character of its own.
std::size_t ShiftJisCharacterLength(std::string_view text) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    bool lead = (byte(0) >= 0x81 && byte(0) <= 0x9F) || (byte(0) >= 0xE0 && byte(0) <= 0xFC);
    bool trail = text.size() >= 2 && byte(1) >= 0x40 && byte(1) <= 0xFC && byte(1) != 0x7F;
    return lead && trail ? 2 : 1;
}

std::size_t SkippedLength(CharacterLength characterLength, std::string_view at) {
    std::size_t length = characterLength(at);
    return length == 0 ? 1 : length;
}

// An open iconv conversion, closed when it goes.
class IconvHandle {
public:
    IconvHandle(const char* toCode, const char* fromCode) : handle_(::iconv_open(toCode, fromCode)) {
        if (handle_ == kInvalid) {
            throw EConvertError(ErrorFacts(ErrorKind::NoTextConversion, {std::string(fromCode), std::string(toCode)}));
        }
    }
    ~IconvHandle() { ::iconv_close(handle_); }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;

    // Converts as much of input as it can onto the end of output; gives the number of input
    // bytes consumed. Stops short only at a character it cannot convert.
    std::size_t ConvertOnto(std::string_view input, std::string& output) {
        char* in = const_cast<char*>(input.data());  // iconv's signature; the input is not written
        std::size_t inLeft = input.size();
        while (true) {
            std::size_t done = output.size();
            output.resize(done + inLeft * 4 + 16);
            char* out = output.data() + done;
            std::size_t outLeft = output.size() - done;
            std::size_t result = ::iconv(handle_, &in, &inLeft, &out, &outLeft);
            int error = errno;
            output.resize(output.size() - outLeft);
            if (result != static_cast<std::size_t>(-1) || error != E2BIG) break;
        }
        return input.size() - inLeft;
    }

private:
    // iconv_open reports failure with this handle, a number made a pointer.
    static inline const iconv_t kInvalid = reinterpret_cast<iconv_t>(-1);  // NOLINT(performance-no-int-to-ptr)
    iconv_t handle_;
};

// Converts text, putting one replacement byte for every character that iconv refuses.
std::string Convert(const char* toCode, const char* fromCode, CharacterLength characterLength, std::string_view text) {
    IconvHandle conversion(toCode, fromCode);
    std::string result;
    result.reserve(text.size() * 2);
    while (!text.empty()) {
        text.remove_prefix(conversion.ConvertOnto(text, result));
        if (text.empty()) break;
        result += kReplacement;
        text.remove_prefix(std::min(text.size(), SkippedLength(characterLength, text)));
    }
    return result;
}

}  // namespace

std::string Utf8ToShiftJis(std::string_view utf8) {
    return Convert(kShiftJisCode, kUtf8Code, WellFormedUtf8Length, utf8);
}

std::string ShiftJisToUtf8(std::string_view shiftJis) {
    return Convert(kUtf8Code, kShiftJisCode, ShiftJisCharacterLength, shiftJis);
}

}  // namespace norvaldi
