/*
 * Reads and writes settings documents: XML with a "settings" root, or on loading also an older
 * component stream. A load goes from loadFromFile through LoadDocumentBytes into a second object
 * of the same class, and this object takes values over only once the whole text has been read, so
 * a damaged document leaves the present settings alone. A save builds the complete text first and
 * then replaces the file in one step. Both resolve the file name through GetCurrentFileName, where
 * an empty name means the default document. A path remembered by the load makes the next save to
 * it keep a backup.
 */
#include "Common/SettingsBase.h"

#include "Common/KeptElements.h"

#include <filesystem>

#include "Common/Logging.h"
#include "Common/Registration.h"
#include "CommonUtils/persistence/ComponentReader.h"
#include "CommonUtils/logging/Logger.h"
#include "CommonUtils/persistence/XmlDocument.h"
#include "platform/AtomicFile.h"
#include "platform/Encoding.h"
#include "platform/FileStream.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "platform/PrivateFile.h"

namespace kelvara {

KELVARA_DEFINE_CLASS(TSettingsBase, [](auto& c) {
    c.Property("Version", &TSettingsBase::Version, &TSettingsBase::SetVersion)
        .Enum("LogLevel", &TSettingsBase::LogLevel, &TSettingsBase::SetLogLevel,
              {"llNone", "llError", "llWarn", "llInfo", "llDebug", "llFullDebug", "llDisabled", "llAll"});
})

namespace {

bool ReadRttiFlag(const XmlNode& root)
{
    // Read as a Boolean; missing or unreadable counts as false.
    const std::string text = root.Attribute("UseRTTI");
    // Other spellings, "TRUE" or "yes" for example, give false, and LoadInto then reads just the
    // header.
    return text == "True" || text == "true" || text == "1";
}

}  // namespace

TSettingsBase::TSettingsBase() = default;

void TSettingsBase::AfterConstruction()
{
    SetDefaultPropValue("LogLevel", static_cast<std::int32_t>(llInfo));
    TSerializableObject::AfterConstruction();
}

// Has no answer at this level: a settings class that is asked for its application must override
// it, because the call fails instead of returning a value.
TQuorvaneApplication TSettingsBase::GetApplicationID() const
{
    RaiseAssertionFailed("Must implement this in each TSettings class", __FILE__, __LINE__);
}

void TSettingsBase::SetLogLevel(TLogLevel level)
{
    FLogLevel = level;
    // The level always stays in the object, but reaches the process only after
    // ApplyLogLevelToProcess and when the command line sets none. Without the namespace qualifier
    // the call would find this method again and recurse.
    if (appliesLogLevel_ && !CommandLineLogLevel() && level != GetLogLevel()) ::kelvara::SetLogLevel(level);
}

void TSettingsBase::ApplyLogLevelToProcess()
{
    appliesLogLevel_ = true;
    // Setting the level already held repeats the setter's test with the flag now on, so a level
    // loaded earlier takes effect.
    SetLogLevel(FLogLevel);
}

// Translates the index given to the registry readers into a value name: 42 reads "Version". The
// numbers have gaps, and one without a case raises ESettingsError.
std::string TSettingsBase::str(int index) const
{
    switch (index) {
    case 16: return "RecentFiles";
    case 17: return "Language";
    case 19: return "ShowTips";
    case 20: return "CurrentTip";
    case 21: return "FileType";
    case 27: return "BlockId";
    case 42: return "Version";
    case 83: return "PasswordEncrypted";
    default: throw ESettingsError("Invalid str(" + std::to_string(index) + ")");
    }
}

// Returns a given name unchanged. An empty one becomes the user folder plus "settings" plus
// defaultExt_, which must bring its own dot, and this may also create the file from a starter
// document. Only the empty name needs an installed TRegistration.
std::string TSettingsBase::GetCurrentFileName(const std::string& name)
{
    std::string result = name;
    if (result.empty()) {
        const std::string fileName = "settings" + defaultExt_;
        const std::string userFolder = theRegistration().userFolder();
        result = userFolder + fileName;
        // A starter document comes from the program folder: the current folder is whatever the
        // launcher chose, and the user folder becomes the current one once it exists.
        std::error_code ec;
        if (!std::filesystem::exists(result, ec)) {
            if (const auto starter = FindFileIgnoringCase(GetProgramFolder(), fileName)) {
                try {
                    platform::SaveFileAtomically(result, platform::ReadRegularFile(*starter),
                                                 platform::TNewFileAccess::UserDocument);
                } catch (const std::exception& e) {
                    // A failed copy is not fatal: the path is still returned, and loadFromFile,
                    // finding no file there, builds the default document from the registry.
                    LogError(lvError, "Cannot copy the starter document " + *starter, e);
                }
            }
        }
    }
    LogFmt("GetCurrentFileName for \"%s\" returning \"%s\"", {name, result});
    return result;
}

void TSettingsBase::loadXMLHeader(XmlNode root)
{
    const std::string text = root.Child("Version").Text();
    // A missing or empty Version element counts as version 0.
    FVersion = text.empty() ? 0 : PropertyValue(text).AsInteger();
}

bool TSettingsBase::ReadLegacyProperty(const std::string& name, TComponentReader& reader)
{
    (void)name;
    (void)reader;
    return false;
}

// The argument is the temporary object of LoadDocumentBytes, destroyed soon afterwards, so nothing
// may keep a pointer into it. The level goes through the setter so that the process follows if
// this object controls it.
void TSettingsBase::TakeLoaded(TSettingsBase& loaded)
{
    FVersion = loaded.FVersion;
    SetLogLevel(loaded.FLogLevel);
}

void TSettingsBase::LoadInto(TSettingsBase& fresh, const std::string& bytes, bool& propertiesLoaded)
{
    // Set before the early return below: a component stream counts as fully loaded, and only XML
    // without the UseRTTI flag turns this to false.
    propertiesLoaded = true;
    if (TComponentReader::IsComponentStream(bytes)) {
        TComponentReader reader(bytes);
        reader.ReadSignature();
        const auto header = reader.ReadComponentHeader();
        reader.ReadComponentBody(header, [&](const std::string& name) { return fresh.ReadLegacyProperty(name, reader); });
        return;
    }
    XmlDocument doc;
    // A document edited and saved in an 8-bit editor is not UTF-8 any more: read as Windows-1252.
    doc.Load(platform::AnsiTextToUtf8(bytes));
    // Other XML given the extension (a web page, a file registry) would load as an empty document,
    // which a save then writes over it.
    if (!doc.Root().NameIs("settings"))
        throw ESettingsError(Format("The file is not a settings document: its root element is \"%s\", not \"settings\".",
                                    {doc.Root().Name()}));
    fresh.clearBeforeLoad();
    if (ReadRttiFlag(doc.Root())) {
        fresh.LoadFromXML(doc.Root());
    } else {
        fresh.loadXMLHeader(doc.Root());
        propertiesLoaded = false;
    }
}

bool TSettingsBase::LoadDocumentBytes(const std::string& bytes)
{
    // Created from the run-time class, so a derived class reads its own properties into the copy.
    auto freshObject = ClassType().CreateInstance();
    auto& fresh = dynamic_cast<TSettingsBase&>(*freshObject);
    bool propertiesLoaded = true;
    LoadInto(fresh, bytes, propertiesLoaded);
    if (propertiesLoaded) {
        TakeLoaded(fresh);
    } else {
        // Only the version could be read, so the other settings are reset rather than left over
        // from the previous document.
        clearBeforeLoad();
        FVersion = fresh.FVersion;
    }
    return propertiesLoaded;
}

void TSettingsBase::LoadDocument(const std::string& bytes) { LoadDocumentBytes(bytes); }

std::string TSettingsBase::SaveDocument()
{
    XmlDocument doc;
    doc.AppendDeclaration();
    const TRegistration* identity = theRegistrationOrNil();
    doc.DocumentNode().AppendComment(identity ? identity->programName + " " + identity->version + " from " +
                                                    WebSites().QuorvaneHomePage
                                              : ApplicationBaseName() + " from " + PersistenceCommentUrl());
    XmlNode root = doc.DocumentNode().AppendChild("settings");
    // Without this attribute the next load would take only the version from the document.
    root.SetAttribute("UseRTTI", "True");
    SaveToXML(root);
    // Puts back the elements that LoadUnknownProperty set aside, so that loading and saving does
    // not lose them.
    if (TKeptElements* kept = KeptElements()) kept->AppendTo(root);
    return doc.Save();
}

void TSettingsBase::loadFromFile(const std::string& name)
{
    const std::string path = GetCurrentFileName(name);
    Log(Format("Loading from file \"%s\" as \"%s\"", {name, path}), lvDebug);
    if (!std::filesystem::exists(path)) {
        // Only the default document is made on first use; a document asked for by name that is not
        // there is the user's mistake (a mistyped name, a removed recent file), not an empty document.
        if (!name.empty()) throw ESettingsError(Format("The document \"%s\" does not exist.", {path}));
        loadFromRegistry();
        saveToFile(path);
        FCurrentFileName = path;
        return;
    }
    try {
        const std::string bytes = platform::ReadRegularFile(path);
        if (bytes.empty()) throw ESettingsError("The file is empty.");
        // Remembers a document of which only the header was read, for BackUpBeforeFirstSave; a
        // full load forgets any earlier one.
        loadedWithoutProperties_ = LoadDocumentBytes(bytes) ? std::string() : path;
    } catch (const std::exception& e) {
        throw CannotLoad(path, e);
    }
    FCurrentFileName = path;
}

// Logs the failure and returns the exception for the caller to throw, so callers see an
// ESettingsError carrying the original message whatever went wrong.
ESettingsError TSettingsBase::CannotLoad(const std::string& path, const std::exception& reason)
{
    if (const auto* read = dynamic_cast<const EReadError*>(&reason))
        LogError(lvError, Format("Cannot load settings from \"%s\" (at byte %d)", {path, read->Offset()}), reason);
    else
        LogError(lvError, Format("Cannot load settings from \"%s\"", {path}), reason);
    return ESettingsError(Format("Cannot load settings from \"%s\": %s", {path, reason.what()}));
}

void TSettingsBase::BackUpBeforeFirstSave(const std::string& path)
{
    // Saving under another name leaves the loaded document untouched, so no copy is made and the
    // reminder stays.
    if (loadedWithoutProperties_.empty() || loadedWithoutProperties_ != path) return;
    if (std::filesystem::exists(path)) {
        const std::string backup = path + ".bak";
        // A copy with the document's own mode: a private document stays private in its copy.
        platform::CopyFileKeepingTime(path, backup, true);
        LogFmt("Kept \"%s\", loaded without its properties, as \"%s\"", {path, backup});
    }
    // Cleared only after the copy succeeded, so a failed one is tried again at the next save.
    // Later saves then leave the ".bak" with the original content.
    loadedWithoutProperties_.clear();
}

void TSettingsBase::saveToFile(const std::string& name)
{
    // Built before any file is touched: an error while serializing leaves the old document in
    // place.
    const std::string text = SaveDocument();
    const std::string path = GetCurrentFileName(name);
    const std::string folder = ExtractFileDir(path);
    if (!folder.empty() && !platform::ForceDirectories(folder)) LogError(lvError, "Cannot force directories for: " + folder);
    try {
        // Inside the try block, so a backup that fails also stops the save that would overwrite
        // the original.
        BackUpBeforeFirstSave(path);
        // A document the user names is made as the user's other files are (umask); one saved over keeps
        // its mode.
        platform::SaveFileAtomically(path, text, platform::TNewFileAccess::UserDocument);
    } catch (const std::exception& e) {
        LogError(lvError, "Cannot save settings to: " + path, e);
        TLogger::GetLogger()->logFileDetails(path, llError);
        throw;
    }
    FCurrentFileName = path;
}

// Loads the default document, creating it if needed, but forgets its name so that it does not
// count as the current file.
void TSettingsBase::LoadUntitled()
{
    loadFromFile("");
    FCurrentFileName.clear();
}

std::int32_t TSettingsBase::readRegistryInteger(platform::TRegistry& reg, int index, std::int32_t defaultValue,
                                                bool deleteValue) const
{
    return ReadRegInteger(reg, str(index), defaultValue, deleteValue);
}

bool TSettingsBase::readRegistryBool(platform::TRegistry& reg, int index, bool defaultValue, bool deleteValue) const
{
    return ReadRegBool(reg, str(index), defaultValue, deleteValue);
}

bool TSettingsBase::LoadUnknownProperty(std::string_view name, XmlNode node, TSerializableValueType& valueType,
                                        PropertyValue& value, std::unique_ptr<TObject>& objectValue,
                                        TPropertySerializationFlags& flags)
{
    // A kept element is finished with here: false is returned without asking the base class, and
    // SaveDocument writes the element out again.
    if (TKeptElements* kept = KeptElements(); kept && kept->Keep(node)) return false;
    return TSerializableObject::LoadUnknownProperty(name, node, valueType, value, objectValue, flags);
}

}  // namespace kelvara
