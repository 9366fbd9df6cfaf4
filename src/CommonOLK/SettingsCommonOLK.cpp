/*
 * Adds the language, a fixed web site and the debugging options to the base settings document, and
 * carries along the file's elements for which the class has no property. A load records whether it
 * failed, and a save is refused from then on until a load succeeds. The language enters through
 * the document, through loadLanguage from the registry or getString, or through ChangeLanguage,
 * which writes the file by way of a second instance.
 */
#include "CommonOLK/SettingsCommonOLK.h"

#include "Common/Logging.h"
#include "Common/Registration.h"
#include "platform/Format.h"
#include "shell/LangUtils.h"

namespace kelvara {

namespace {
const char* const kAddinWebSite = "https://www.quorvane.com";
}

KELVARA_DEFINE_CLASS(TSettingsCommonOLK, [](auto& c) {
    // A server name read from a file has no effect: the setter ignores it and the getter returns
    // the constant.
    c.Property("Language", &TSettingsCommonOLK::Language, &TSettingsCommonOLK::SetLanguage)
        .Property("ServerName", &TSettingsCommonOLK::ServerName, &TSettingsCommonOLK::SetServerName)
        .Property("DebuggingOptions", &TSettingsCommonOLK::DebuggingOptions);
})

void TSettingsCommonOLK::AfterConstruction()
{
    SetDefaultPropValue("Language", "English");
    SetDefaultPropValue("ServerName", kAddinWebSite);
    TSettingsBase::AfterConstruction();
}

void TSettingsCommonOLK::TakeLoaded(TSettingsBase& loaded)
{
    TSettingsBase::TakeLoaded(loaded);
    // The cast is unchecked, so loaded must be a TSettingsCommonOLK.
    auto& other = static_cast<TSettingsCommonOLK&>(loaded);
    FLanguage = other.FLanguage;
    // Swapped, not copied: loaded now owns the former options.
    std::swap(DebuggingOptions, other.DebuggingOptions);
    chartElements_.TakeCopiesOf(other.chartElements_);
}

std::string TSettingsCommonOLK::str(int index) const
{
    // Index 1 is the name under which loadLanguage reads the registry value.
    return index == 1 ? "Language" : TSettingsBase::str(index);
}

void TSettingsCommonOLK::SetLanguage(std::string language)
{
    FLanguage = std::move(language);
    LogError(lvNone, "Setting language to " + FLanguage);
}

std::string TSettingsCommonOLK::ServerName() const { return kAddinWebSite; }

std::string TSettingsCommonOLK::TrackUrlSource() const
{
    switch (CurrentApplicationID()) {
    case qvaLintrove: return "AddInLintrove";
    case qvaKelvaraAddin: return "AddInKelvara";
    default: RaiseNotImplemented();
    }
}

void TSettingsCommonOLK::loadLanguage(platform::TRegistry* key)
{
    const std::string local = LocalLanguageName();
    // This read must leave the stored value in place; if it were gone, the second read would give
    // "dummy" and the language would fall back to English.
    SetLanguage(key ? ReadRegString(*key, str(1), local, false) : getString(1, local));
    LogError(lvNone, "Attempting to read language from settings resulted in: " + FLanguage);
    // Reading again with another default tells a stored value from the default: only a stored
    // language is taken over, never the local one.
    const std::string probe = key ? ReadRegString(*key, str(1), "dummy", true) : getString(1, "dummy");
    LogError(lvNone, "  attempt to read dummy as language from settings resulted in: " + probe);
    // With "German" stored both reads give "German" and it stays. With nothing stored, a local
    // "French" meets "dummy", the two differ, and English is set.
    if (FLanguage != probe) FLanguage = "English";
    LogError(lvNone, "set \"behind the scene\" language to " + FLanguage);
}

void TSettingsCommonOLK::loadFromFile(const std::string& name)
{
    try {
        TSettingsBase::loadFromFile(name);
    } catch (...) {
        // Set on any exception, which still reaches the caller; only a later successful load
        // clears it.
        loadFailed_ = true;
        throw;
    }
    loadFailed_ = false;
}

void TSettingsCommonOLK::saveToFile(const std::string& name)
{
    if (loadFailed_)
        throw ESettingsError(Format("The settings were not saved to \"%s\": they did not load, and saving them "
                                    "would replace the file's values with defaults.",
                                    {GetCurrentFileName(name)}));
    SaveKeepingElements(GetCurrentFileName(name), chartElements_, [&] { TSettingsBase::saveToFile(name); });
}

void TSettingsCommonOLK::ChangeLanguage(const std::string& language, const std::string& name)
{
    // A fresh copy, so that no stale value of this one is written; its save takes the chart
    // program's values from the file as it is then, under the document's lock.
    auto fresh = ClassType().CreateInstance();
    auto& document = static_cast<TSettingsCommonOLK&>(*fresh);
    document.loadFromFile(name);
    document.SetLanguage(language);
    document.saveToFile(document.current_filename());
    // Done last, so that a load or save that throws leaves this object's language as it was.
    SetLanguage(language);
}

bool IsConfiguredLanguage(std::string_view configured, std::string_view name)
{
    // Without this an empty setting would equal an empty name.
    if (configured.empty()) return false;
    if (name == configured) return true;
    // Something must follow the separator: "English - " has 10 characters, not more than 7 + 3,
    // and is refused.
    return name.size() > configured.size() + 3 && name.substr(0, configured.size()) == configured &&
           name.substr(configured.size(), 3) == " - ";
}

}  // namespace kelvara
