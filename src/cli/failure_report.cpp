/*
 * Writes a failed step's error as one line on standard error; StepSucceeds catches only the
 * program's own Exception, so other exceptions pass to its caller unreported.
 */
#include "cli/failure_report.h"

#include <iostream>

#include "cli/usage.h"
#include "platform/error_text.h"
#include "platform/exceptions.h"
#include "platform/user_language.h"

namespace norvaldi::cli {

void ReportFailure(const std::string& subject, const std::exception& error) {
    const Language language = UserLanguage();
    std::cout.flush();  // what the command printed before the failure comes first
    std::cerr << kProgram << ": ";
    // The subject is skipped when it is empty or when the error's own text names the path already,
    // so a path never shows twice.
    if (!subject.empty() && !ErrorTextNamesPath(error, language)) std::cerr << subject << ": ";
    std::cerr << ErrorText(error, language) << std::endl;
}

std::string SizeText(std::int64_t width, std::int64_t height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

bool StepSucceeds(const std::string& subject, const std::function<void()>& step) {
    try {
        step();
        return true;
    } catch (const Exception& error) {
        ReportFailure(subject, error);
        return false;
    }
}

}  // namespace norvaldi::cli
