// The exception base of all our own errors: a plain message, the class name that logs and bug
// reports print, and the stack trace taken where it was raised.
#pragma once

#include <exception>
#include <memory>
#include <string>
#include <string_view>

namespace kelvara {

class Exception : public std::exception {
public:
    explicit Exception(std::string message);

    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& Message() const { return message_; }
    virtual const char* ClassName() const { return "Exception"; }
    // The manual's topic for this error (0: none); F1 in the box that shows it opens the topic.
    virtual int HelpContext() const { return 0; }
    // Rendered lazily: most exceptions are handled without anybody reading it.
    std::string StackTrace() const;

private:
    std::string message_;
    std::shared_ptr<const void> trace_;  // opaque captured frames
};

// Declares an exception class deriving from Base with the given class name.
#define KELVARA_EXCEPTION(Name, Base)                                \
    class Name : public Base {                                       \
    public:                                                          \
        using Base::Base;                                            \
        const char* ClassName() const override { return #Name; }     \
    }

KELVARA_EXCEPTION(EConvertError, Exception);
KELVARA_EXCEPTION(EProgrammingError, Exception);
KELVARA_EXCEPTION(ENotImplemented, Exception);

// A failed assertion. Its message ends in the source position, which belongs in the log entry;
// Reason() is the message without it, for texts a user sees.
class EAssertionFailed : public Exception {
public:
    EAssertionFailed(std::string reason, std::string_view position)
        : Exception(reason + " (" + std::string(position) + ")"), reason_(std::move(reason))
    {
    }
    const char* ClassName() const override { return "EAssertionFailed"; }
    const std::string& Reason() const { return reason_; }

private:
    std::string reason_;
};

// Raises EProgrammingError with "PROGRAMMING ERROR: " + message.
[[noreturn]] void RaiseProgrammingError(std::string_view message);
// Raises ENotImplemented with "Not implemented: " + what (the property, class or mode, or nothing).
[[noreturn]] void RaiseNotImplemented(std::string_view what = {});

// Raises EAssertionFailed with message (or "Assertion failure") + " (" + file name + ", line " + line
// + ")"; use KELVARA_ASSERT, which supplies the source position.
[[noreturn]] void RaiseAssertionFailed(std::string_view message, const char* file, int line);
#define KELVARA_ASSERT(condition, message) \
    ((condition) ? void(0) : ::kelvara::RaiseAssertionFailed((message), __FILE__, __LINE__))

// The system's text for an errno value (the platform's SysErrorMessage).
std::string SysErrorMessage(int errorCode);

// The class name of any exception, for logs: ClassName() of our own, the demangled type of others.
std::string ExceptionClassName(const std::exception& e);

}  // namespace kelvara
