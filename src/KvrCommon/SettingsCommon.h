// TSettingsCommon: the chart document: the participant rows, the chart switches, the reference
// row and the font size, and a few per-user values that older versions kept in the registry.
// Written as the XML settings document; documents of older versions in the legacy component
// stream (format versions 1 to 5) are read, never written.
//
// The add-in builds the same classes with KELVARA_ADDIN_BUILD (target KvrCommonAddin): there the
// document stands on the add-in's settings, so it carries their language and debugging options and
// takes over the language of older versions first. A program links one build, never both.
#pragma once

#include <memory>
#include <string>

#include "Common/KeptElements.h"
#include "Common/SettingsBase.h"
#include "CommonUtils/text/StringList.h"
#include "KvrCommon/TZRow.h"
#ifdef KELVARA_ADDIN_BUILD
#include "CommonOLK/SettingsCommonOLK.h"
#endif

namespace kelvara {

#ifdef KELVARA_ADDIN_BUILD
using TSettingsCommonParent = TSettingsCommonOLK;
#else
using TSettingsCommonParent = TSettingsBase;
#endif

class TSettingsCommon : public TSettingsCommonParent {
    KELVARA_CLASS(TSettingsCommon, TSettingsCommonParent)

public:
    // The per-user registry key of older versions, under HKEY_CURRENT_USER (str(0)).
    static constexpr const char* RegistryKey = "SOFTWARE\\Quorvane\\Kelvapp";

    // An empty extension becomes ".kvr".
    void setDefaultExtOrKvr(std::string ext) { setDefaultExt(ext.empty() ? ".kvr" : std::move(ext)); }

    std::string str(int index) const override;
    std::int32_t thisVersion() const override { return 5; }
    void loadFromRegistry() override;
    void clearBeforeLoad() override;
#ifndef KELVARA_ADDIN_BUILD
    // Writes the add-in's elements of the file being replaced back into it.
    void saveToFile(const std::string& name) override;
#endif

    int RowCount() const { return tzrows->Count(); }
    TTZRow& Row(int index) const { return static_cast<TTZRow&>(*tzrows->Objects(index)); }
    void AddRow(std::unique_ptr<TTZRow> row) { tzrows->Add("", std::move(row)); }

    std::unique_ptr<TStringList> tzrows;
    double date = 0;
    bool includeLegend = false;
    bool includeParticipants = false;
    std::int32_t referenceRow = 0;
    std::int32_t fontsize = 0;
    bool ShowTips = false;
    std::int32_t CurrentTip = 0;
    std::string RecentFiles;

protected:
    TSettingsCommon();
    void AfterConstruction() override;
    void AfterLoad() override;
    bool ReadLegacyProperty(const std::string& name, TComponentReader& reader) override;
    void TakeLoaded(TSettingsBase& loaded) override;
#ifndef KELVARA_ADDIN_BUILD
    TKeptElements* KeptElements() override { return &addinElements_; }
#endif

private:
    void ReadLegacyData(TComponentReader& reader);

#ifndef KELVARA_ADDIN_BUILD
    // The add-in shares the default document: its language and debugging options pass through.
    TKeptElements addinElements_{[](std::string_view name) { return name == "Language" || name == "DebuggingOptions"; }};
#endif
};

}  // namespace kelvara
