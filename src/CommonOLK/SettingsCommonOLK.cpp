#include "CommonOLK/SettingsCommonOLK.h"

#include <filesystem>

#include "Common/Logging.h"
#include "Common/Registration.h"
#include "CommonUtils/XmlDocument.h"
#include "platform/Encoding.h"
#include "platform/FileLock.h"
#include "platform/FileStream.h"
#include "platform/Format.h"
#include "shell/LangUtils.h"

namespace kelvara {

namespace {
const char* const kAddinWebSite = "https://www.quorvane.com";
}

KELVARA_DEFINE_CLASS(TSettingsCommonOLK, [](auto& c) {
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
    auto& other = static_cast<TSettingsCommonOLK&>(loaded);
    FLanguage = other.FLanguage;
    std::swap(DebuggingOptions, other.DebuggingOptions);
}

std::string TSettingsCommonOLK::str(int index) const
{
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
    FLanguage = key ? ReadRegString(*key, str(1), local, false) : getString(1, local);
    LogError(lvNone, "Attempting to read language from settings resulted in: " + FLanguage);
    // Reading again with another default tells a stored value from the default: only a stored
    // language is taken over, never the local one.
    const std::string probe = key ? ReadRegString(*key, str(1), "dummy", true) : getString(1, "dummy");
    LogError(lvNone, "  attempt to read dummy as language from settings resulted in: " + probe);
    if (FLanguage != probe) FLanguage = "English";
    LogError(lvNone, "set \"behind the scene\" language to " + FLanguage);
}

void TSettingsCommonOLK::loadFromFile(const std::string& name)
{
    try {
        TSettingsBase::loadFromFile(name);
    } catch (...) {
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
    TSettingsBase::saveToFile(name);
}

void TSettingsCommonOLK::ChangeLanguage(const std::string& language, const std::string& name)
{
    const std::string path = GetCurrentFileName(name);
    if (!std::filesystem::exists(path)) loadFromFile(name);  // makes the default document on first use
    platform::FileLock lock(path + ".lock");
    lock.Lock(platform::FileLock::Mode::Exclusive);
    const std::string bytes = platform::ReadRegularFile(path);
    // The whole document must load before anything is written; then only its language changes,
    // so the elements of the other program sharing the file are written back as they were.
    auto fresh = ClassType().CreateInstance();
    try {
        static_cast<TSettingsCommonOLK&>(*fresh).LoadDocument(bytes);
        XmlDocument doc;
        doc.Load(platform::AnsiTextToUtf8(bytes));
        if (!doc.Root().NameIs("settings") || doc.Root().Attribute("UseRTTI") != "True")
            throw ESettingsError("it is not a settings document with its properties");
        if (XmlNode element = doc.Root().Child("Language")) element.SetText(language);
        else doc.Root().AppendTextChild("Language", language);
        platform::SaveFileAtomically(path, doc.Save());
    } catch (const std::exception& e) {
        LogError(lvError, Format("Cannot change the language in \"%s\"", {path}), e);
        throw ESettingsError(Format("Cannot change the language in \"%s\": %s", {path, e.what()}));
    }
    SetLanguage(language);
}

bool IsConfiguredLanguage(std::string_view configured, std::string_view name)
{
    if (configured.empty()) return false;
    if (name == configured) return true;
    return name.size() > configured.size() + 3 && name.substr(0, configured.size()) == configured &&
           name.substr(configured.size(), 3) == " - ";
}

}  // namespace kelvara
