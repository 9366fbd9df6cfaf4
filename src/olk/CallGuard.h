// No C++ exception may cross an interface or a library's entry point: the caller and the callee
// may be different libraries and neither knows the other's exception types. CallGuarded runs a
// call and turns what it throws into a failure code plus a message for the caller's log.
#pragma once

#include <exception>
#include <string>
#include <type_traits>

#include "olk/HResult.h"

namespace kelvara::olk {

// Runs call, which returns an HRESULT or nothing (then S_OK). An exception gives E_FAIL (E_OUTOFMEMORY
// for std::bad_alloc) and, when error is given, its message ("unknown exception" for a non-standard one).
template <class Call>
HRESULT CallGuarded(Call&& call, std::string* error = nullptr) noexcept
{
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<Call>>) {
            call();
            return S_OK;
        } else {
            return call();
        }
    } catch (const std::bad_alloc&) {
        if (error) *error = "out of memory";
        return E_OUTOFMEMORY;
    } catch (const std::exception& e) {
        try {
            if (error) *error = e.what();
        } catch (...) {
        }
        return E_FAIL;
    } catch (...) {
        try {
            if (error) *error = "unknown exception";
        } catch (...) {
        }
        return E_FAIL;
    }
}

}  // namespace kelvara::olk
