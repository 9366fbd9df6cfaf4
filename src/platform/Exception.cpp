#include "platform/Exception.h"

#include <cxxabi.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <typeinfo>

#include <boost/stacktrace.hpp>

namespace kelvara {

namespace {

using Trace = boost::stacktrace::stacktrace;

std::string Demangle(const char* mangled)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(mangled);
}

}  // namespace

// Capturing only walks the stack (a few microseconds); resolving names, files and lines is the
// expensive part and waits for StackTrace().
Exception::Exception(std::string message)
    : message_(std::move(message)), trace_(std::make_shared<const Trace>())
{
}

std::string Exception::StackTrace() const
{
    if (!trace_) {
        return {};
    }
    std::ostringstream out;
    out << *static_cast<const Trace*>(trace_.get());
    return out.str();
}

void RaiseProgrammingError(std::string_view message)
{
    throw EProgrammingError("PROGRAMMING ERROR: " + std::string(message));
}

void RaiseNotImplemented(std::string_view what)
{
    throw ENotImplemented("Not implemented: " + std::string(what));
}

void RaiseAssertionFailed(std::string_view message, const char* file, int line)
{
    const std::string_view path(file ? file : "");
    const std::string_view name = path.substr(path.rfind('/') + 1);  // npos + 1 is 0
    throw EAssertionFailed(std::string(message.empty() ? "Assertion failure" : message),
                           std::string(name) + ", line " + std::to_string(line));
}

std::string SysErrorMessage(int errorCode)
{
    char buffer[256];
    // The GNU strerror_r answers a pointer that may or may not be buffer; unlike strerror it is
    // safe on any thread.
    return ::strerror_r(errorCode, buffer, sizeof buffer);
}

std::string ExceptionClassName(const std::exception& e)
{
    if (const auto* own = dynamic_cast<const Exception*>(&e)) {
        return own->ClassName();
    }
    return Demangle(typeid(e).name());
}

}  // namespace kelvara
