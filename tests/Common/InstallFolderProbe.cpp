// A process of its own that looks up the chart program's install folder as the mail add-in does,
// for the tests of what a later process remembers. argv[1], when given, is the folder the user
// chooses in the folder browser (which is cancelled without it). Prints the folder found and how
// often the user was asked, one per line; exits 1 when no folder was found.
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "Common/InstallFolder.h"
#include "Common/Logging.h"
#include "CommonUtils/MessageDialogs.h"
#include "CommonUtils/QuorvaneApplication.h"
#include "CommonUtils/logging/Logger.h"
#include "CommonUtils/persistence/DataFileLocator.h"
#include "CommonUtils/persistence/FileRegistry.h"

namespace {

using namespace kelvara;

class ChoosingUser final : public TMessageDialogs {
public:
    explicit ChoosingUser(std::optional<std::string> choice) : choice_(std::move(choice)) {}
    int Show(const std::string&, const std::string&, TMsgDlgType, unsigned, int) override { return mrOk; }
    std::optional<std::string> BrowseForFolder(const std::string&, const std::string&) override
    {
        ++asked;
        return std::exchange(choice_, std::nullopt);
    }
    int asked = 0;

private:
    std::optional<std::string> choice_;
};

}  // namespace

int main(int argc, char** argv)
{
    GetProductNameProc = [] { return std::string("Kelvara"); };  // as the add-in names its data folder
    InitializeLoggingCUnit();
    InitializeLoggingUnit();
    InitializeSerializableUnit();
    InitializeFileRegistryUnit();
    InitializeInstallFolderUnit();
    GetCurrentApplicationIDProc = [] { return qvaKelvaraAddin; };
    ChoosingUser user(argc > 1 ? std::optional<std::string>(argv[1]) : std::nullopt);
    TMessageDialogs::setCurrent(&user);
    int result = 0;
    try {
        const std::string folder = getAppPathRegistry(qvaKelvara);
        std::printf("%s\n%d\n", folder.c_str(), user.asked);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        result = 1;
    }
    TMessageDialogs::setCurrent(nullptr);
    FinalizeFileRegistryUnit();
    FinalizeLoggingUnit();
    FinalizeLoggingCUnit();
    return result;
}
