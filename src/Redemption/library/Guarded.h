// Every call into the library runs guarded: what it throws becomes a result code and a line in the
// trace file, never an exception in the caller's code.
#pragma once

#include <string>

#include "CommonUtils/logging/SimpleLogging.h"
#include "olk/CallGuard.h"

namespace kelvara::redemption {

template <class Call>
olk::HRESULT Guarded(const char* where, Call&& call) noexcept
{
    std::string error;
    const olk::HRESULT hr = olk::CallGuarded(std::forward<Call>(call), &error);
    if (!error.empty()) WriteSimpleLog(std::string("Redemption64: ") + where + ": " + error);
    return hr;
}

}  // namespace kelvara::redemption
