// The automation error that a late-bound COM call raises: the source, the error code (an HRESULT)
// and the help file that the server reported.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Exception.h"

namespace kelvara {

class EOleException : public Exception {
public:
    EOleException(std::string message, std::int32_t errorCode, std::string source, std::string helpFile)
        : Exception(std::move(message)),
          errorCode_(errorCode),
          source_(std::move(source)),
          helpFile_(std::move(helpFile))
    {
    }
    const char* ClassName() const override { return "EOleException"; }

    std::int32_t ErrorCode() const { return errorCode_; }
    const std::string& Source() const { return source_; }
    const std::string& HelpFile() const { return helpFile_; }

private:
    std::int32_t errorCode_;
    std::string source_;
    std::string helpFile_;
};

}  // namespace kelvara
