// The user's folders as the chart program finds them after earlier runs: its identity's data (no
// longer the first day), the per-user values (language, name, location, the tips switch, off
// unless asked), an English language file and the default document. Written in this process by
// the program's own classes between its units' start and end, into the folders the environment
// names (HOME, XDG_*).
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "chart/DefaultFormDataKVR.h"
#include "Common/Registration.h"
#include "CommonUtils/persistence/FileRegistry.h"
#include "KvrCommon/Settings.h"
#include "platform/DateTime.h"
#include "platform/KnownFolders.h"
#include "platform/UnitInit.h"
#include "programs/kelvapp/KelvappUnits.h"

namespace kelvara::test {

struct KelvappRow {
    std::string name, location, zone, rule;
    TDateTime start = EncodeTime(9, 0, 0, 0);
    TDateTime end = EncodeTime(17, 30, 0, 0);
};

struct KelvappHome {
    std::string name = "Ref Person";
    std::string location = "Mumbai";
    std::vector<KelvappRow> rows;
    int referenceRow = 0;
    bool includeLegend = false;
    bool includeParticipants = true;
    int fontsize = 6;
    bool showTips = false;
    // Anything else the file registry holds (other programs of the maker keep their items there too).
    std::function<void(TFileRegistry&)> registryItems;
    bool updateCheckDue = false;  // the web update check opens when the window is first activated

    void write() const
    {
        platform::FillWindowsFoldersFromXdg();
        platform::UnitInitList units;
        AddKelvappUnits(units);
        units.initialize();
        setTheRegistration(TRegistration::create("Kelvara", "quorvane", TSettingsCommon::RegistryKey, {},
                                                 WebSites().ProductHomePage, WebSites().QuorvaneHomePage,
                                                 "kelvapp.chm"));
        TRegistration& reg = theRegistration();
        if (updateCheckDue) reg.DateForUpdateCheck = 1;  // long past
        reg.StdSaveRegistry();
        std::filesystem::create_directories(reg.UserLanguageFolder());
        std::ofstream(reg.UserLanguageFolder() + "English.ini", std::ios::binary) << "[global]\n";

        auto& data = GetAppRegistry(qvaKelvara, frftUser).GetOrCreate<TDefaultFormDataKVR>();
        data.Language = "English";
        data.ShowTips = showTips;
        data.Name = name;
        data.Location = location;
        if (registryItems) registryItems(GetAppRegistry(qvaKelvara, frftUser));
        SaveAppRegistry(qvaKelvara, frftUser);

        auto doc = New<TSettings>();
        for (const KelvappRow& r : rows)
            doc->AddRow(TTZRow::CreateF(r.name, r.location, r.zone, r.start, r.end, r.rule));
        doc->referenceRow = referenceRow;
        doc->includeLegend = includeLegend;
        doc->includeParticipants = includeParticipants;
        doc->fontsize = fontsize;
        doc->saveToFile("");
        units.finalize();
    }
};

}  // namespace kelvara::test
