#pragma once

#include <exception>
#include <string>

#include "platform/exceptions.h"
#include "platform/user_language.h"

namespace norvaldi {

// The sentence a person reads for an error, in their language: the program's own Japanese
// texts, or English written for this program. In English a file error names the path first and
// ends with the system's reason ("a.png: cannot open file: No such file or directory"); the
// Japanese texts are the program's own and say only what they always said.
std::string ErrorText(const ErrorFacts& facts, Language language);

// The same for anything thrown: the program's exceptions by their facts, any other exception
// by its what().
std::string ErrorText(const std::exception& error, Language language);

// The same for a line that has named the file already: in English without the path in front;
// the Japanese sentences say what they always say.
std::string ErrorTextAfterPath(const std::exception& error, Language language);

// Whether that sentence names the file the error concerns, so that a report that names the
// file itself need not say it twice.
bool ErrorTextNamesPath(const std::exception& error, Language language);

}  // namespace norvaldi
