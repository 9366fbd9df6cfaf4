// Names, module files and install folders of the maker's applications. The install folder of an
// application is looked up once per process: the running program's own folder, the folder recorded
// for the user, then the one recorded in the machine-wide file registry, the registry values older
// installers wrote, the program-files folders, and last the user, who is asked to browse for it.
#pragma once

#include <string>

#include "CommonUtils/QuorvaneApplication.h"
#include "CommonUtils/persistence/SerializableObject.h"

namespace kelvara {

enum TArchitecture { arIntelX86, arIntelX64 };

// The install folder of one application, kept in its file registry of the folder type frftAdmin.
class TSettingsRegistryData : public TSerializableObject {
    KELVARA_CLASS(TSettingsRegistryData, TSerializableObject)

public:
    std::int32_t GetDefaultVersion() const override { return 1; }
    std::string RootDir;

protected:
    TSettingsRegistryData() = default;
};

// "Kelvara" for qvaKelvara and qvaKelvaraAddin, "Lintrove" for qvaLintrove; qvaCurrent stands for
// the running program. Others raise "Not implemented: ".
std::string GetAppNameFor(TQuorvaneApplication application);
// The main module's file name on Linux: "kelvapp" for the chart program, "KvrOutlook64.so" or
// "KvrOutlook32.so" for the add-in ("KvrOutlook.so" while debugged). Others raise "Not implemented: ".
std::string GetAppModuleNameFor(TQuorvaneApplication application, TArchitecture architecture);
// Whether folder holds the application's module (also in its "x64" subfolder).
bool IsInstallFolder(TQuorvaneApplication application, const std::string& folder);

// The application's install folder with a trailing delimiter (see above). The folder found is
// recorded for the user ("installfolder" + the identifier + ".info" in the user's file-registry
// folder) and in the machine-wide file registry, which a user who may not write it does without
// (logged, no error); the folder is answered in any case. The last resort is the user, asked with
// the message dialogs' folder browser (TMessageDialogs::BrowseForFolder) until the folder chosen
// holds the application; when the user cancels (or in service mode, or without a window system),
// EAbort is raised.
std::string getAppPathRegistry(TQuorvaneApplication application);

// Forgets the looked-up folders (tests: a new process).
void ClearInstallFolderCache();

void InitializeInstallFolderUnit();  // registers TSettingsRegistryData

}  // namespace kelvara
