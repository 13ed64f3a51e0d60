/*
 * Builds each exception's English sentence once, at construction, so what() returns stored text.
 */
#include "platform/exceptions.h"

#include "platform/error_text.h"

namespace norvaldi {

Exception::Exception(ErrorFacts facts) : facts_(std::move(facts)), english_(ErrorText(facts_, Language::English)) {}

Exception::Exception(std::string fixedText) : Exception(ErrorFacts(ErrorKind::FixedText, {std::move(fixedText)})) {}

}  // namespace norvaldi
