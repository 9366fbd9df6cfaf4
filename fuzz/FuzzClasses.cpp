/*
 * Ties the fields of the fuzzing class to the property names a document uses for them, and readies
 * the process for loading. SetUpFuzzing must run before a document is loaded, because it registers
 * the class.
 */
#include "FuzzClasses.h"

#include "CommonUtils/ClassRegistry.h"

#include <cstdlib>
#include <filesystem>

namespace kelvara::fuzz {

KELVARA_DEFINE_CLASS(TFuzzObject, [](auto& c) {
    c.Property("Str", &TFuzzObject::Str)
        .Property("Int", &TFuzzObject::Int)
        .Property("Word", &TFuzzObject::Word)
        .Property("Flag", &TFuzzObject::Flag)
        .Property("Float", &TFuzzObject::Float)
        .Property("Big", &TFuzzObject::Big)
        .Enum("Level", &TFuzzObject::Level, {"llNone", "llError", "llWarn"})
        .Set("Days", &TFuzzObject::Days, {"dMon", "dTue", "dWed"})
        .Property("Child", &TFuzzObject::Child)
        .Property("Lines", &TFuzzObject::Lines)
        .Property("Items", &TFuzzObject::Items);
})

// A managed property of its own class would recurse without end: objects are made on demand.
TFuzzObject::TFuzzObject() { SetManageObjectProperties(false); }

void SetUpFuzzing()
{
    const auto temp = std::filesystem::temp_directory_path() / "kelvara-fuzz";
    std::filesystem::create_directories(temp);
    // Set before the unit initialises, so that what it reads from TEMP is already the new folder;
    // the 1 replaces a TEMP the caller had set.
    setenv("TEMP", temp.c_str(), 1);
    InitializeSerializableUnit();
    RegisterClasses<TFuzzObject>();
}

}  // namespace kelvara::fuzz
