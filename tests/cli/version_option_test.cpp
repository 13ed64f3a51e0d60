/*
 * Checks that --version alone prints the program name, the build's version and a licence line to
 * standard output, writes nothing to standard error and exits with 0.
 */
#include <string>

#include <gtest/gtest.h>

#include "cli/cli_run.h"

namespace norvaldi {
namespace {

using namespace testing;

TEST(VersionOption, PrintsTheProgramNameAndTheProjectVersionThenTheLicenceAndExitsZero) {
    CliRun run = RunCli({"--version"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              "norvaldi-cli " NORVALDI_VERSION "\nCopyright (c) 2026 the norvaldi developers, under the MIT License\n");
    EXPECT_EQ(run.err, "");
}

}  // namespace
}  // namespace norvaldi
