// Why a call failed, in words, beside its result code: the callee of a failing call leaves a
// description for the calling thread (the platform's error object), and the caller takes it with
// the code. A code alone ("0x80004005") tells a user nothing.
#pragma once

#include <string>

namespace kelvara::olk {

// Leaves the description of a failure for this thread, replacing any left earlier.
void SetErrorInfo(std::string description);

// Takes the description left for this thread, and clears it; empty when none was left.
std::string GetErrorInfo();

}  // namespace kelvara::olk
