// A chart document test: a temporary root, logging set up in it, the document classes registered.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "Common/Registration.h"
#include "CommonUtils/persistence/FileRegistry.h"
#include "KvrCommon/Settings.h"
#include "platform/Registry.h"
#include "support/LoggingFixture.h"
#include "support/TestFiles.h"

namespace kelvara::test {

inline const std::string KvrDataDir = std::string(KELVARA_TEST_DATA_DIR) + "/KvrCommon/";

class ChartDocumentTest : public LoggingTestBase {
protected:
    void SetUp() override
    {
        LoggingTestBase::SetUp();
        RegisterSettingsClasses();
        doc = New<TSettings>();
    }

    // A copy of a data file (or of bytes) in the temporary root, so that no test touches tests/data.
    std::string copyOf(const std::string& dataFile)
    {
        return root().writeFile("docs/" + dataFile, ReadFile(KvrDataDir + dataFile)).string();
    }
    std::string fileWith(const std::string& name, const std::string& bytes)
    {
        return root().writeFile("docs/" + name, bytes).string();
    }

    std::unique_ptr<TSettings> doc;
};

// A chart document test with the chart program's identity in place, as the program and the add-in
// have it: the default document lies in the user folder, older values in the registry.
class ChartEnvironmentTest : public ChartDocumentTest {
protected:
    void SetUp() override
    {
        ChartDocumentTest::SetUp();
        InitializeSerializableUnit();
        InitializeFileRegistryUnit();
        InitializeRegistrationUnit();
        setTheRegistration(TRegistration::create("Kelvara", "quorvane", "SOFTWARE\\Quorvane\\Kelvapp", {},
                                                 "https://www.quorvane.com/kelvara", "https://www.quorvane.com/",
                                                 "kelvapp.chm"));
    }
    void TearDown() override
    {
        FinalizeRegistrationUnit();
        FinalizeFileRegistryUnit();
        ChartDocumentTest::TearDown();
    }

    std::filesystem::path defaultDocument() { return root() / "home/Documents/Quorvane/Kelvara/settings.kvr"; }
    static void writeOldValues(const std::function<void(platform::TRegistry&)>& write)
    {
        platform::TRegistry reg;
        reg.SetRootKey(platform::HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey("SOFTWARE\\Quorvane\\Kelvapp", true));
        write(reg);
    }
    static bool keyExists(platform::HKEY root, const std::string& key)
    {
        platform::TRegistry reg;
        reg.SetRootKey(root);
        return reg.KeyExists(key);
    }
};

}  // namespace kelvara::test
