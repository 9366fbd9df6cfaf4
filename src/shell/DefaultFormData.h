// The main window's per-user values, kept as the running program's object in the user folder's
// file registry: the recent files (one per line), the language, the tips switch and the number of
// the next tip. A program adds its own values in a class derived from it.
#pragma once

#include <cstdint>
#include <string>

#include "CommonUtils/persistence/SerializableObject.h"

namespace kelvara {

class TDefaultFormData : public TSerializableObject {
    KELVARA_CLASS(TDefaultFormData, TSerializableObject)

public:
    std::int32_t GetDefaultVersion() const override { return 1; }

    std::string RecentFiles;
    std::string Language;
    bool ShowTips = true;
    std::int32_t CurrentTip = 0;

protected:
    TDefaultFormData() = default;
};

// Unit initialisation: registers TDefaultFormData with the class registry.
void InitializeDefaultFormDataUnit();

}  // namespace kelvara
