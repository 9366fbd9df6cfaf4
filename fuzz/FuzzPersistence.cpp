#include "FuzzPersistence.h"

#include <cstdlib>
#include <exception>
#include <filesystem>

#include "CommonUtils/MemoryStream.h"
#include "CommonUtils/SerializableObject.h"
#include "PersistenceClasses.h"

using namespace kelvara;

// Registers the classes and sends the trace and log files to a throw-away folder.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const auto temp = std::filesystem::temp_directory_path() / "kelvara-fuzz";
    std::filesystem::create_directories(temp);
    setenv("TEMP", temp.c_str(), 1);
    InitializeSerializableUnit();
    test::RegisterFixtureClasses();
    return 0;
}

namespace kelvara::fuzz {

void LoadStreamBothWays(const std::string& bytes, TSerializationMode mode)
{
    try {
        MemoryStream stream(bytes);
        if (auto obj = TSerializableObject::LoadFromStream(stream)) obj->ToString(mode);
    } catch (const std::exception&) {
    }
    try {
        MemoryStream stream(bytes);
        auto target = New<test::TFixture>();
        target->LoadObjectFromStream(stream);
        target->ToString(mode);
    } catch (const std::exception&) {
    }
}

}  // namespace kelvara::fuzz
