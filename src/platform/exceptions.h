#pragma once

#include <exception>
#include <string>

namespace norvaldi {

// Root of the program's exceptions; the message is UTF-8 and shown to the user as it stands.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& Message() const noexcept { return message_; }

private:
    std::string message_;
};

class EStreamError : public Exception {
    using Exception::Exception;
};

class EReadError : public EStreamError {
public:
    EReadError() : EStreamError("ストリームの読み込みエラー") {}
};

class EWriteError : public EStreamError {
public:
    EWriteError() : EStreamError("ストリームへの書き込みエラー") {}
};

class EFCreateError : public EStreamError {
public:
    explicit EFCreateError(const std::string& path)
        : EStreamError("ファイル " + path + " を作成できません") {}
};

class EFOpenError : public EStreamError {
public:
    explicit EFOpenError(const std::string& path)
        : EStreamError("ファイル " + path + " を開けません") {}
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
