#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>

namespace norvaldi::cli {

// Reports on standard error why a command failed, in the user's language:
// "norvaldi-cli: SUBJECT: what happened", where the subject is the file the failing step
// concerns (none when it concerns no file). An error whose sentence names its file already
// is not given the subject as well.
void ReportFailure(const std::string& subject, const std::exception& error);

// A picture's size as the command line's messages give it: "320 x 86".
std::string SizeText(std::int64_t width, std::int64_t height);

// Runs one step of a command; an error of the program's own is reported as above, with the
// file the step concerns, and gives false.
bool StepSucceeds(const std::string& subject, const std::function<void()>& step);

}  // namespace norvaldi::cli
