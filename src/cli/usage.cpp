#include "cli/usage.h"

#include <iomanip>
#include <iostream>
#include <string>

#include "sli/sli_format.h"
#include "tagger/tag_rewriter.h"

namespace norvaldi::cli {

namespace {

constexpr std::string_view kProgram = "norvaldi-cli";
constexpr std::string_view kKindIndent = "                ";
constexpr std::size_t kLineWidth = 80;
constexpr int kSheetSizeWidth = 11;

void PrintSynopsis(std::ostream& out) {
    out << "Usage: " << kProgram << " tag [--kind K] [--copyright] FILE...\n"
        << "       " << kProgram << " sli pack SHEET.png [OUT.sli]\n"
        << "       " << kProgram << " sli unpack FILE.sli [OUT.png]\n"
        << "       " << kProgram << " decode IN.png OUT.bmp [--alpha ALPHA.bmp]\n"
        << "       " << kProgram << " encode IN.bmp OUT.png [OPTION...]\n"
        << "       " << kProgram << " sheet a3012ca --small S.png [--big B.png] OUT.png\n"
        << "       " << kProgram << " sheet a5403ca --base B.png --sel S.png OUT.png\n"
        << "       " << kProgram << " sheet a3012ca-to-a5403ca [--abstract] SHEET.png OUT.png\n"
        << "       " << kProgram << " compose a3012ca --small S... --big B... OUT.png\n"
        << "       " << kProgram << " compose a5403ca --base B.png --selected S... OUT.png\n"
        << "       " << kProgram << " compose a5503sa --normal N... --selected S... OUT\n"
        << "       " << kProgram << " preview SHEET.png|FILE.sli OUT.png [OPTION...]\n"
        << "       " << kProgram << " info [--json] FILE...\n"
        << "       " << kProgram << " --help\n"
        << "       " << kProgram << " --version\n";
}

// The kind names, filled into indented lines.
void PrintKindNames(std::ostream& out) {
    out << kKindIndent;
    std::size_t column = kKindIndent.size();
    for (std::uint8_t kind = 0; kind < kKindCount; ++kind) {
        std::string_view name = KindName(kind);
        if (kind > 0 && column + 1 + name.size() <= kLineWidth) {
            out << ' ';
            ++column;
        } else if (kind > 0) {
            out << '\n' << kKindIndent;
            column = kKindIndent.size();
        }
        out << name;
        column += name.size();
    }
    out << '\n';
}

void PrintSheetLayouts(std::ostream& out) {
    for (const SliSheetLayout& layout : kSliSheetLayouts) {
        std::string size = std::to_string(layout.width) + " x " + std::to_string(layout.height);
        out << kKindIndent << std::left << std::setw(kSheetSizeWidth) << size << layout.icons << '\n';
    }
}

}  // namespace

void PrintUsage(std::ostream& out) {
    PrintSynopsis(out);
    out << "\n"
        << "tag    Rewrites the text chunks of each PNG file in place for a target kind, in\n"
        << "       argument order, and prints one log line per file: the kind's label and the\n"
        << "       path, or [ERROR](code) and the path.\n"
        << "  --kind K      the target kind: a code 0 to 12 or one of\n";
    PrintKindNames(out);
    out << kKindIndent << "(default auto: decided by the image size)\n"
        << "  --copyright   also insert the Copyright chunk\n"
        << "  --            the arguments that follow are files\n"
        << "       Result codes: 0 no image header for automatic detection, 13 cannot be\n"
        << "       opened, 14 not a PNG file, 15 a bad or interlaced image header, 16 a chunk\n"
        << "       longer than 1 MiB, 17 stopped before the end, 18 the file ends inside a\n"
        << "       chunk. Files with results 13 to 18 are left untouched.\n"
        << "\n"
        << "sli pack      Wraps an A5503SA icon sheet, a PNG file, unchanged into an .sli\n"
        << "              download file. The title is OUT's name without folder and\n"
        << "              extension, in Shift-JIS. OUT defaults to SHEET with the extension\n"
        << "              .sli. The sheet is one of:\n";
    PrintSheetLayouts(out);
    out << "sli unpack    Writes the PNG file inside an .sli file, through its IEND chunk.\n"
        << "              OUT defaults to FILE with the extension .png.\n"
        << "\n"
        << "decode Decodes a PNG file into a BMP file in the bitmap's own pixel format and\n"
        << "       palette (16-bit samples keep their high byte; alpha never enters it) and\n"
        << "       prints one line: width, height, bits (the bitmap's), source_bits, trans\n"
        << "       and bg (-1 or a colour value), gamma, interlace, gray, alpha.\n"
        << "  --alpha ALPHA.bmp   also write the alpha bitmap (255 - alpha, 8 bits), when\n"
        << "                      the image has alpha a colour key cannot express\n"
        << "\n"
        << "encode Encodes a BMP file into a PNG file. OUT is written only when the whole\n"
        << "       file was made, and an existing OUT is replaced in one step.\n"
        << "  --level N           zlib compression level -1 to 9 (default -1: zlib's own)\n"
        << "  --filter F          row filter: just (chosen row by row), none, sub, up, avg\n"
        << "                      or paeth (default none)\n"
        << "  --interlace         Adam7 interlacing\n"
        << "  --gray              grey samples\n"
        << "  --idat-size N       image data bytes per IDAT chunk, 256 to 100000\n"
        << "                      (default 32768)\n"
        << "  --alpha ALPHA.bmp   an 8-bit BMP file of the image's size: 0 opaque to 255\n"
        << "                      transparent\n"
        << "  --trans COLOR       the transparent colour (default -1: none)\n"
        << "  --bg COLOR          the background colour (default -1: none)\n"
        << "  --comment TEXT      a Comment text chunk\n"
        << "  --gamma G           the gamma, 0 for no gAMA chunk (default 0.45455)\n"
        << "  COLOR is -1, 0xBBGGRR (red in the low byte) or index:N (palette entry N).\n"
        << "\n"
        << "sheet a3012ca Builds an A3012CA icon sheet (162 x 248) from pictures of the\n"
        << "              handset's 132 x 163 menu screen: each small icon is the part of\n"
        << "              the small picture under it, each big icon the part of the big\n"
        << "              picture under the cursor. Either picture serves for both when\n"
        << "              the other is left out. OUT is saved at level 9 and tagged as an\n"
        << "              A3012CA icon; the tag's log line is printed.\n"
        << "  --small S.png       the picture of the small icons\n"
        << "  --big B.png         the picture of the big icons\n"
        << "sheet a5403ca Builds an A5403CA icon sheet (519 x 371) from two pictures of the\n"
        << "              handset's 240 x 320 menu screen: the base screen is the base\n"
        << "              picture, each selected icon the 92 x 92 part of the selection\n"
        << "              picture where the handset shows it. OUT is saved at level 9 and\n"
        << "              tagged as an A5403CA icon (not by its size, which would say\n"
        << "              A5406CA); the tag's log line is printed.\n"
        << "  --base B.png        the screen with no item selected\n"
        << "  --sel S.png         the screen with every item's selected icon\n"
        << "sheet a3012ca-to-a5403ca\n"
        << "              Turns an A3012CA icon sheet into an A5403CA one as the icon tool\n"
        << "              does: its preview, enlarged, is the base screen; each cell's\n"
        << "              cursor with the big icon, enlarged and with the item's label, is\n"
        << "              the selected icon. Saved and tagged as for sheet a5403ca.\n"
        << "  --abstract          the preview on the dark \"Abstract\" screen instead of\n"
        << "                      the light \"Standard\" one\n"
        << "\n"
        << "compose       Builds a whole icon sheet from one picture per cell. Each list\n"
        << "              option takes the files that follow it up to the next option, or\n"
        << "              a folder whose PNG files are taken sorted by name; the pictures\n"
        << "              fill the cells row by row. OUT is the last file on the command\n"
        << "              line; the other options may stand anywhere.\n"
        << "  a3012ca     12 small icons of 38 x 25 and 12 big icons of 54 x 37 make the\n"
        << "              162 x 248 sheet, saved at level 9 and tagged as an A3012CA icon.\n"
        << "  a5403ca     the 240 x 320 base screen and 12 selected icons of 92 x 92 make\n"
        << "              the 519 x 371 sheet, saved and tagged as an A5403CA icon.\n"
        << "  a5503sa     1, 5 (top, left, centre, right, bottom) or 9 icons of 80 x 86,\n"
        << "              each with its selected picture, make the 320 x 86, 480 x 172 or\n"
        << "              480 x 258 sheet. An OUT ending in .sli is packed as by sli pack;\n"
        << "              any other OUT is the sheet as a PNG file, untagged.\n"
        << "  --fit             scale pictures of another size to their cells (repeating\n"
        << "                    or dropping pixels); without it they are an error\n"
        << "  --transparent C   the sheet's transparent colour: -1 or 0xBBGGRR\n"
        << "  --palette         an 8-bit palette sheet instead of a 24-bit RGB one; an\n"
        << "                    error when the sheet has more than 256 colours\n"
        << "\n"
        << "preview       Writes the picture the icon tool's page shows for a sheet after\n"
        << "              loading it: the A3012CA screen with the cursor (132 x 163), the\n"
        << "              A5403CA screen with the selected icon (240 x 320) or the A5503SA\n"
        << "              menu (240 x 258). The family follows from the sheet's size; an\n"
        << "              .sli file holds an A5503SA sheet.\n"
        << "  --cell C,R        the cursor's column and row, from 0 (default: the centre\n"
        << "                    cell 1,1; a one-icon A5503SA sheet shows its selected\n"
        << "                    picture only at 1,1 and by default its normal one)\n"
        << "  --abstract        the A3012CA screen in the dark \"Abstract\" style\n"
        << "  --family F        show the sheet as a3012ca, a5403ca or a5503sa\n"
        << "\n"
        << "info          Prints one line per PNG or .sli file, without decoding it: the\n"
        << "              size, colour type and bit depth, interlace, the handset kind its\n"
        << "              tag names (the label tag prints, or untagged) and whether the\n"
        << "              Copyright chunk is there; for an .sli file first its title and\n"
        << "              arrangement, then the same of the sheet inside. A damaged file's\n"
        << "              line gives the reason, and the exit status is 1.\n"
        << "  --json            one JSON object per line instead\n"
        << "\n"
        << "Exit status: 0 when every file was converted, 1 when any was not, 2 when the\n"
        << "command line was wrong.\n";
}

void PrintVersion(std::ostream& out) { out << kProgram << " " NORVALDI_VERSION "\n" NORVALDI_LICENSE "\n"; }

int UsageError(const std::string& message) {
    std::cerr << kProgram << ": " << message << '\n';
    PrintSynopsis(std::cerr);
    std::cerr << "Run \"" << kProgram << " --help\" for the options.\n";
    return kExitUsage;
}

bool IsHelpOption(std::string_view argument) { return argument == "--help" || argument == "-h"; }

bool IsOption(std::string_view argument) { return argument.size() > 1 && argument[0] == '-'; }

Option SplitOption(std::string_view argument) {
    std::size_t equals = argument.find('=');
    if (equals == std::string_view::npos) return {argument, std::nullopt};
    return {argument.substr(0, equals), argument.substr(equals + 1)};
}

std::optional<std::string_view> OptionValue(const Option& option, Arguments arguments, std::size_t& at) {
    if (option.value) return option.value;
    if (at + 1 >= arguments.size()) return std::nullopt;
    return arguments[++at];
}

std::optional<int> ReadCommandLine(Arguments arguments, std::vector<std::string_view>& files,
                                   const OptionReader& readOption) {
    bool optionsEnded = false;
    for (std::size_t at = 0; at < arguments.size(); ++at) {
        std::string_view argument = arguments[at];
        if (optionsEnded || !IsOption(argument)) {
            files.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (IsHelpOption(argument)) {
            PrintUsage(std::cout);
            return kExitDone;
        } else if (std::optional<int> status = readOption(arguments, at)) {
            return status;
        }
    }
    return std::nullopt;
}

int UnknownOptionError(std::string_view argument) {
    return UsageError("unknown option \"" + std::string(argument) + "\"");
}

}  // namespace norvaldi::cli
