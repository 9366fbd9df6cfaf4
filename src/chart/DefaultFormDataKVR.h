// The chart window's per-user values: the main window's own (recent files, language, tips) and
// the user's name and location, which the first row of a new document takes.
#pragma once

#include <string>

#include "shell/DefaultFormData.h"

namespace kelvara {

class TDefaultFormDataKVR : public TDefaultFormData {
    KELVARA_CLASS(TDefaultFormDataKVR, TDefaultFormData)

public:
    std::string Name;      // "Me" until the user gives a name
    std::string Location;  // the user's country followed by "?" until the user gives one

    // Whether the user has yet to say who and where they are (the "User Information" dialog then
    // opens after start-up): the name is still "Me" or the location ends with "?".
    bool needsUserInformation() const;

protected:
    TDefaultFormDataKVR();
};

// Unit initialisation: registers TDefaultFormDataKVR with the class registry.
void InitializeDefaultFormDataKVRUnit();

}  // namespace kelvara
