// A persistent class with every kind of property, so that fuzzed documents reach every reader path.
#pragma once

#include "CommonUtils/ObjectList.h"
#include "CommonUtils/SerializableObject.h"
#include "CommonUtils/StringList.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kelvara::fuzz {

class TFuzzObject : public TSerializableObject {
    KELVARA_CLASS(TFuzzObject, TSerializableObject)

public:
    std::string Str;
    std::int32_t Int = 0;
    std::uint16_t Word = 0;
    bool Flag = false;
    double Float = 0;
    std::int64_t Big = 0;
    std::uint8_t Level = 0;
    std::uint32_t Days = 0;
    std::unique_ptr<TFuzzObject> Child;  // created on demand (recursive type)
    std::unique_ptr<TStringList> Lines;
    std::unique_ptr<TObjectList> Items;

protected:
    TFuzzObject();
};

// Registers the classes and sends the trace and log files to a throw-away folder.
void SetUpFuzzing();

}  // namespace kelvara::fuzz
