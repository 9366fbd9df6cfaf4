// The errors of COM calls: a failed call's result code (EOleSysError), the automation error that a
// late-bound call raises with the server's source and help file (EOleException), and an object
// that lacks the interface it was cast to (EIntfCastError).
#pragma once

#include <cstdint>
#include <string>

#include "platform/Exception.h"

namespace kelvara {

class EOleSysError : public Exception {
public:
    EOleSysError(std::string message, std::int32_t errorCode) : Exception(std::move(message)), errorCode_(errorCode) {}
    const char* ClassName() const override { return "EOleSysError"; }

    std::int32_t ErrorCode() const { return errorCode_; }

private:
    std::int32_t errorCode_;
};

class EOleException : public EOleSysError {
public:
    EOleException(std::string message, std::int32_t errorCode, std::string source, std::string helpFile)
        : EOleSysError(std::move(message), errorCode), source_(std::move(source)), helpFile_(std::move(helpFile))
    {
    }
    const char* ClassName() const override { return "EOleException"; }

    const std::string& Source() const { return source_; }
    const std::string& HelpFile() const { return helpFile_; }

private:
    std::string source_;
    std::string helpFile_;
};

// Raised with "Interface not supported".
KELVARA_EXCEPTION(EIntfCastError, Exception);

}  // namespace kelvara
