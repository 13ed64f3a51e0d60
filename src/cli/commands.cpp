/*
 * Lists the program's commands, each pairing its help with the function that runs it. The table is
 * a function-local static, built on the first call, and the span returned refers to it for the
 * rest of the program.
 */
#include "cli/commands.h"

#include "cli/compose_command.h"
#include "cli/decode_command.h"
#include "cli/encode_command.h"
#include "cli/info_command.h"
#include "cli/preview_command.h"
#include "cli/sheet_command.h"
#include "cli/sli_command.h"
#include "cli/tag_command.h"

namespace norvaldi::cli {

std::span<const Command> Commands() {
    static const Command kCommands[] = {
        {kTagHelp, RunTagCommand},         {kSliHelp, RunSliCommand},     {kDecodeHelp, RunDecodeCommand},
        {kEncodeHelp, RunEncodeCommand},   {kSheetHelp, RunSheetCommand}, {kComposeHelp, RunComposeCommand},
        {kPreviewHelp, RunPreviewCommand}, {kInfoHelp, RunInfoCommand},
    };
    return kCommands;
}

}  // namespace norvaldi::cli
