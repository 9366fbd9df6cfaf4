// TSettingsCommonOLK: what every Outlook add-in's settings document carries: the language, the web
// site of its web commands, the debugging options, and the one-time take-over of the language that
// older versions kept in the registry. The add-in shares the chart program's default document and
// writes the chart program's elements back as they are in the file when it saves.
#pragma once

#include <memory>
#include <string>

#include "Common/KeptElements.h"
#include "Common/SettingsBase.h"
#include "CommonOLK/DebuggingOptions.h"

namespace kelvara {

class TSettingsCommonOLK : public TSettingsBase {
    KELVARA_CLASS(TSettingsCommonOLK, TSettingsBase)

public:
    std::string str(int index) const override;
    // Remembers a failed load, so that a document that did not load is never saved over the file.
    void loadFromFile(const std::string& name) override;
    void saveToFile(const std::string& name) override;

    // The source of the tracking query of the add-in's web links.
    std::string TrackUrlSource() const;
    // A keyed string lookup the concrete document class answers.
    virtual std::string getString(int index, const std::string& defaultValue) = 0;
    // Takes over the language from the open key (and deletes it there); without a key from getString.
    void loadLanguage(platform::TRegistry* key);

    // Loads the document (the default document for an empty name) afresh, sets its language, saves
    // it and then takes the language: every other value of the file, the participants of the chart
    // program included, stays as it was. A file that does not load is left untouched (ESettingsError).
    void ChangeLanguage(const std::string& language, const std::string& name = {});

    const std::string& Language() const { return FLanguage; }
    void SetLanguage(std::string language);
    std::string ServerName() const;
    void SetServerName(const std::string&) {}  // the address is fixed

    std::unique_ptr<TDebuggingOptions> DebuggingOptions;

protected:
    TSettingsCommonOLK() = default;
    void AfterConstruction() override;
    void TakeLoaded(TSettingsBase& loaded) override;
    TKeptElements* KeptElements() override { return &chartElements_; }

private:
    std::string FLanguage;
    bool loadFailed_ = false;
    // The chart program's values of the shared document (its participants and chart switches).
    TKeptElements chartElements_{[this](std::string_view name) { return !FindProp(name); }};
};

// True when the configured language names the language called name: equal, or its part before
// " - " ("English" names "English - United States").
bool IsConfiguredLanguage(std::string_view configured, std::string_view name);

}  // namespace kelvara
