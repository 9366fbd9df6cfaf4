// The client binding of the SharePoint "Lists" web service as the program registers it: the
// service's namespace, style and SOAP version, its operations with their answer names, and the
// answer classes with the element names of their properties. No SOAP stack is linked; nothing in
// the program calls the service, so the registration is a record that can be read and checked.
// Also the service's date-and-time text, TSPDateTime.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "platform/DateTime.h"

namespace kelvara {

struct TSoapClassRegistration {
    std::string_view ClassName;
    std::span<const std::string_view> Properties;  // the service's element names, in order
};

struct TListsSoapRegistration {
    std::string_view Namespace;
    std::string_view Style;           // "document"
    std::string_view SoapVersion;     // "1.2"
    std::string_view ActionTemplate;  // the namespace + "%operationName%"
    std::span<const std::string_view> Operations;
    std::span<const TSoapClassRegistration> AnswerClasses;

    // The operation's answer element: its name + "Result".
    static std::string ResultName(std::string_view operation);
    // The SOAP action of an operation: the template with the operation's name filled in.
    std::string SoapAction(std::string_view operation) const;
};

const TListsSoapRegistration& ListsSoapRegistration();

// A date and time of the service, written "yyyymmdd hh:nn:ss".
class TSPDateTime {
public:
    TDateTime Value = 0;

    std::string NativeToXS() const;
    // Takes eight digits of year, month and day, then optionally a blank and a time as the platform
    // reads one ("07:05:03", "7:5:3", "07:05"); anything else (or an impossible date or time) raises
    // EConvertError and leaves Value unchanged.
    void XSToNative(std::string_view Data);
};

}  // namespace kelvara
