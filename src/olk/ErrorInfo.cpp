/*
 * Keeps one pending failure text per thread.
 */
#include "olk/ErrorInfo.h"

#include <utility>

namespace kelvara::olk {

namespace {

thread_local std::string errorInfo;

}  // namespace

void SetErrorInfo(std::string description)
{
    errorInfo = std::move(description);
}

std::string GetErrorInfo()
{
    // A bare move would not guarantee an empty string afterwards.
    return std::exchange(errorInfo, {});
}

}  // namespace kelvara::olk
