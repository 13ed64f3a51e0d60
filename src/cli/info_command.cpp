/*
 * Prints one line per named PNG or .sli file, as text or as a JSON object, from the facts
 * ReadFileFacts gathers. FactsText and FactsJson put the .sli part first, when there is one, and
 * the sheet's PNG part after it, which is why SliText and SliJson end mid-line. JsonString turns
 * any text, file names included, into a valid JSON string. A file that fails prints an error line
 * in place of its facts and makes the exit status a failure, but the files after it are still
 * read.
 */
#include "cli/info_command.h"

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_options.h"
#include "cli/file_facts.h"
#include "platform/error_text.h"
#include "platform/exceptions.h"
#include "platform/user_language.h"
#include "tagger/tag_rewriter.h"

namespace norvaldi::cli {

namespace {

// Printed in place of a kind when no Description chunk names one, in text and JSON alike.
constexpr std::string_view kUntagged = "untagged";

struct InfoRequest {
    bool json = false;
    std::vector<std::string> files;
};

constexpr CommandOption<InfoRequest> kInfoOptions[] = {
    {{"--json", "", "one JSON object per line instead"},
     "",
     [](std::string_view, InfoRequest& request) { return SwitchOn(request.json); }},
};

void ExplainInfo(std::ostream& out) {
    out << "info          Prints one line per PNG or .sli file, without decoding it: the\n"
        << "              size, colour type and bit depth, interlace, the handset kind its\n"
        << "              tag names (the label tag prints, or untagged) and whether the\n"
        << "              Copyright chunk is there; for an .sli file first its title and\n"
        << "              arrangement, then the same of the sheet inside. A damaged file's\n"
        << "              line gives the reason, and the exit status is 1. A FILE of - is\n"
        << "              standard input.\n";
    PrintDeclaredOptions(out, kInfoOptions);
}

constexpr std::string_view kInfoSynopsis[] = {"info [--json] FILE..."};

std::optional<int> ReadInfoArguments(Arguments arguments, InfoRequest& request) {
    std::vector<std::string_view> files;
    if (std::optional<int> status = ReadDeclaredCommandLine(kInfoHelp, kInfoOptions, arguments, request, files))
        return status;
    // At least one file is needed; a file named twice is printed twice.
    if (files.empty()) return UsageError(kInfoHelp, "info needs files");
    request.files.assign(files.begin(), files.end());
    return std::nullopt;
}

// The numbers are PNG's colour types 0, 2, 3, 4 and 6.
std::string_view ColourTypeName(std::uint8_t colourType) {
    switch (colourType) {
        case 0: return "grey";
        case 2: return "RGB";
        case 3: return "palette";
        case 4: return "grey+alpha";
        default: return "RGBA";  // 6: the facts hold no other type
    }
}

std::string_view KindLabel(const PngFacts& png) { return png.kind ? KindLogLabel(*png.kind) : kUntagged; }

// What the arrangement bytes say, as the container's layouts name it; nothing for bytes no
// layout has.
std::optional<std::string_view> ArrangementName(SliArrangement arrangement) {
    // The first layout whose two arrangement bytes both match gives the name.
    for (const SliSheetLayout& layout : kSliSheetLayouts) {
        if (layout.arrangement == arrangement) return layout.icons;
    }
    return std::nullopt;
}

// Example: an arrangement of 3 and 7 gives "3, 7", printed after "unknown arrangement ".
std::string ArrangementBytes(SliArrangement arrangement) {
    return std::to_string(arrangement.first) + ", " + std::to_string(arrangement.second);
}

// --- text ---

std::string PngText(const PngFacts& png) {
    return "PNG " + std::to_string(png.width) + " x " + std::to_string(png.height) + ", " +
           std::string(ColourTypeName(png.colourType)) + " " + std::to_string(png.bitDepth) +
           (png.bitDepth == 1 ? " bit, " : " bits, ") + (png.interlaced ? "Adam7 interlaced, " : "not interlaced, ") +
           std::string(KindLabel(png)) + (png.copyright ? ", Copyright" : ", no Copyright");
}

std::string SliText(const SliFacts& sli) {
    const std::optional<std::string_view> name = ArrangementName(sli.arrangement);
    return ".sli \"" + sli.title + "\", " +
           (name ? std::string(*name) : "unknown arrangement " + ArrangementBytes(sli.arrangement)) + ", sheet ";
}

std::string FactsText(const std::string& path, const FileFacts& facts) {
    return path + ": " + (facts.sli ? SliText(*facts.sli) : "") + PngText(facts.png);
}

// --- JSON ---

// Bytes that are no UTF-8 (a file name can hold any) become U+FFFD, so the line stays JSON.
std::string JsonString(std::string_view text);

// value goes in as written, so it must already be JSON: a number, true or false, null, an array or
// a string made by JsonString.
std::string JsonField(std::string_view name, const std::string& value) {
    return "\"" + std::string(name) + "\":" + value;
}

std::string PngJson(const PngFacts& png) {
    return JsonField("width", std::to_string(png.width)) + "," + JsonField("height", std::to_string(png.height)) + "," +
           JsonField("color", JsonString(ColourTypeName(png.colourType))) + "," +
           JsonField("depth", std::to_string(png.bitDepth)) + "," +
           JsonField("interlace", png.interlaced ? "\"adam7\"" : "\"none\"") + "," +
           JsonField("kind", JsonString(KindLabel(png))) + "," +
           JsonField("copyright", png.copyright ? "true" : "false");
}

std::string SliJson(const SliFacts& sli) {
    const std::optional<std::string_view> name = ArrangementName(sli.arrangement);
    return JsonField("title", JsonString(sli.title)) + "," +
           JsonField("arrangement",
                     "[" + std::to_string(sli.arrangement.first) + "," + std::to_string(sli.arrangement.second) + "]") +
           "," + JsonField("icons", name ? JsonString(*name) : "null") + ",";
}

std::string FactsJson(const std::string& path, const FileFacts& facts) {
    // Example: {"file":"a.png","type":"png","width":320,...}; an .sli file adds title, arrangement
    // and icons before the sheet's fields.
    return "{" + JsonField("file", JsonString(path)) + "," + JsonField("type", facts.sli ? "\"sli\"" : "\"png\"") +
           "," + (facts.sli ? SliJson(*facts.sli) : "") + PngJson(facts.png) + "}";
}

// The reason goes through JsonString as well, so quotes or bad bytes in it cannot break the
// object.
std::string ErrorJson(const std::string& path, const std::string& reason) {
    return "{" + JsonField("file", JsonString(path)) + "," + JsonField("error", JsonString(reason)) + "}";
}

// The length of the UTF-8 sequence at text[at], or 0 when none starts there.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    // Leads C0 and C1 would start only overlong two-byte forms and F5 up lie past U+10FFFF, so
    // they give 0, as does a lone continuation byte 80 to BF.
    const std::size_t length = lead < 0x80                    ? 1
                               : lead >= 0xC2 && lead <= 0xDF ? 2
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                              : 0;
    // A sequence cut off by the end of the text gives 0.
    if (length == 0 || text.size() - at < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
    }
    // Overlong forms, surrogates and code points past U+10FFFF.
    const unsigned char second = length > 1 ? byte(at + 1) : 0;
    // After E0 the second byte must be A0 or more (else overlong), after ED at most 9F (else a
    // surrogate), after F0 at least 90 (else overlong), after F4 at most 8F (else past U+10FFFF);
    // so ED A0 80 gives 0.
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90) ||
        (lead == 0xF4 && second > 0x8F)) {
        return 0;
    }
    return length;
}

std::string JsonString(std::string_view text) {
    std::string json = "\"";
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at];
        const std::size_t length = Utf8SequenceLength(text, at);
        // Each bad byte becomes one U+FFFD and the scan moves one byte on, so two bad bytes in a
        // row give two replacements.
        if (length == 0) {
            json += "\xEF\xBF\xBD";
            ++at;
        } else if (c == '"' || c == '\\') {
            json += {'\\', c};
            ++at;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            json += escaped;
            ++at;
        } else {
            // A valid sequence is copied whole, so multibyte characters reach the output
            // unchanged.
            json.append(text.substr(at, length));
            at += length;
        }
    }
    return json + "\"";
}

// --- the command ---

// The line of a file that gives no facts: what became of it and why, in the user's language;
// in JSON, which programs read, in English.
void PrintFailure(const std::string& path, std::string_view what, const Exception& error, bool json) {
    // Written to standard output like the fact lines, so every file's line keeps its place in
    // order.
    if (json) {
        std::cout << ErrorJson(path, ErrorTextAfterPath(error, Language::English)) << '\n';
    } else {
        std::cout << path << ": " << what << ": " << ErrorTextAfterPath(error, UserLanguage()) << '\n';
    }
}

// Prints the file's line; false when the file is damaged or cannot be read.
bool PrintFacts(const std::string& path, bool json) {
    try {
        const FileFacts facts = ReadFileFacts(path);
        std::cout << (json ? FactsJson(path, facts) : FactsText(path, facts)) << '\n';
        return true;
    } catch (const EStreamError& error) {
        PrintFailure(path, "cannot be read", error, json);
        return false;
    } catch (const Exception& error) {
        PrintFailure(path, "damaged", error, json);
        return false;
    }
}

}  // namespace

const CommandHelp kInfoHelp{"info", kInfoSynopsis, ExplainInfo};

int RunInfoCommand(Arguments arguments) {
    InfoRequest request;
    if (std::optional<int> status = ReadInfoArguments(arguments, request)) return *status;
    bool allSound = true;
    // PrintFacts comes first in the && so every file is printed even after one fails; the other
    // order would skip the rest once allSound turned false.
    for (const std::string& path : request.files) allSound = PrintFacts(path, request.json) && allSound;
    return allSound ? kExitDone : kExitFailed;
}

}  // namespace norvaldi::cli
