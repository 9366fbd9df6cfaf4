// A chart document test: a temporary root, logging set up in it, the document classes registered.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "KvrCommon/Settings.h"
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

}  // namespace kelvara::test
