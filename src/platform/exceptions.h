#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <variant>
#include <vector>

namespace norvaldi {

// What went wrong. Each kind has its sentence in every language the program speaks
// (error_text.cpp); the comment names the arguments that sentence takes, in order.
enum class ErrorKind : std::uint8_t {
    FixedText,         // a text that reads the same in every language: the text
    ReadError,         // a stream delivered fewer bytes than asked for
    WriteError,        // a stream took fewer bytes than given
    CannotCreateFile,  // the path
    CannotOpenFile,    // the path
    BitmapTooLarge,    // width, height, bits per pixel, the most pixel bytes a bitmap may hold
    BitmapOutOfMemory,
    ScanLineOutOfRange,  // the row
    // A BMP file the bitmap cannot take; said before each of the details that follow.
    BmpInvalid,
    BmpHeaderEndsEarly,
    BmpInfoHeaderEndsEarly,
    BmpBitMasksEndEarly,
    BmpColorTableEndsEarly,
    BmpPixelDataEndsEarly,
    BmpNoSignature,
    BmpInfoHeaderSize,      // the size
    BmpCompression,         // the compression code
    BmpBitMasks,            // bits per pixel
    BmpBitCount,            // bits per pixel
    BmpBitMasksNotAllowed,  // bits per pixel
    BmpSize,                // width, height
    BmpPlanes,
    BmpTooManyColors,      // colours in the table
    BmpPixelDataOverlaps,  // the pixel data's offset
    BmpTooLarge,           // width, height
    BmpUnreadable,
    UnsupportedClipboardFormat,
    AssignNil,                // the class assigned to
    AssignIncompatible,       // the class of the source, the class assigned to
    UnknownPictureExtension,  // the extension
    NoTextConversion,         // the encoding converted from, the one converted to
};

using ErrorArgument = std::variant<std::int64_t, std::string>;

// Everything an error knows: its kind, the file concerned, the system's error number (errno,
// 0 when there is none) and the numbers and names its sentence takes.
struct ErrorFacts {
    explicit ErrorFacts(ErrorKind what, std::vector<ErrorArgument> values = {}, std::string file = {},
                        int systemErrorNumber = 0)
        : kind(what), arguments(std::move(values)), path(std::move(file)), systemError(systemErrorNumber) {}

    ErrorKind kind;
    std::vector<ErrorArgument> arguments;
    std::string path;
    int systemError;
};

// Root of the program's exceptions. It carries what happened; ErrorText (error_text.h) makes
// the sentence in the reader's language. what() is the English sentence.
class Exception : public std::exception {
public:
    explicit Exception(ErrorFacts facts);
    // A text that reads the same in every language, as the codec's messages do.
    explicit Exception(std::string fixedText);

    const char* what() const noexcept override { return english_.c_str(); }
    const std::string& Message() const noexcept { return english_; }
    const ErrorFacts& Facts() const noexcept { return facts_; }

private:
    ErrorFacts facts_;
    std::string english_;
};

class EStreamError : public Exception {
    using Exception::Exception;
};

class EReadError : public EStreamError {
public:
    explicit EReadError(std::string path = {}, int systemError = 0)
        : EStreamError(ErrorFacts(ErrorKind::ReadError, {}, std::move(path), systemError)) {}
};

class EWriteError : public EStreamError {
public:
    explicit EWriteError(std::string path = {}, int systemError = 0)
        : EStreamError(ErrorFacts(ErrorKind::WriteError, {}, std::move(path), systemError)) {}
};

class EFCreateError : public EStreamError {
public:
    explicit EFCreateError(std::string path, int systemError = 0)
        : EStreamError(ErrorFacts(ErrorKind::CannotCreateFile, {}, std::move(path), systemError)) {}
};

class EFOpenError : public EStreamError {
public:
    explicit EFOpenError(std::string path, int systemError = 0)
        : EStreamError(ErrorFacts(ErrorKind::CannotOpenFile, {}, std::move(path), systemError)) {}
};

class EInvalidGraphic : public Exception {
    using Exception::Exception;
};

// A bitmap (or another resource) of the size asked for cannot be made.
class EOutOfResources : public Exception {
    using Exception::Exception;
};

class EConvertError : public Exception {
    using Exception::Exception;
};

}  // namespace norvaldi
