// TSettingsBase: the base of every settings document, the document a program's main window opens,
// saves and keeps as its default between runs. It reads the XML form (with or without its
// properties) and the legacy component stream, writes XML with the root "settings", and carries the
// user's log level as its property LogLevel. The document a program works with applies that level
// to the process (ApplyLogLevelToProcess); a copy made for a moment (the support e-mail's, a
// fresh document read before its values are taken) changes nothing of the process's.
//
// Loading is all or nothing: the file is read and parsed into a fresh document first, and only a
// complete load replaces this document's values, so a damaged file leaves the open document as it
// was. Saving goes through a temporary file, so a failed save leaves the previous file as it was.
#pragma once

#include <cstdint>
#include <string>

#include "CommonUtils/logging/LogLevel.h"
#include "CommonUtils/QuorvaneApplication.h"
#include "CommonUtils/persistence/SerializableObject.h"
#include "platform/Registry.h"

namespace kelvara {

class TComponentReader;

KELVARA_EXCEPTION(ESettingsError, Exception);

class TKeptElements;

class TSettingsBase : public TSerializableObject {
    KELVARA_CLASS(TSettingsBase, TSerializableObject)

public:
    virtual TQuorvaneApplication GetApplicationID() const;
    // The file a load or save of name uses: a non-empty name unchanged; the empty name is the default
    // document "settings" + defaultExt in the user folder, which a starter document of that name
    // in the program folder fills on first use.
    virtual std::string GetCurrentFileName(const std::string& name);
    // Takes over values older versions kept in the registry; the base has none.
    virtual void loadFromRegistry() {}
    // Reads the version of an XML document that carries no properties.
    virtual void loadXMLHeader(XmlNode root);
    // Raises ESettingsError naming the file; the document is unchanged then. Only a document whose
    // root is "settings" loads: other XML given the extension is refused, not read as an empty one.
    virtual void loadFromFile(const std::string& name);
    virtual void saveToFile(const std::string& name);
    // Run before the properties of an XML document are loaded.
    virtual void clearBeforeLoad() {}
    virtual std::string str(int index) const;
    virtual void validate(bool interactive) { (void)interactive; }
    virtual std::int32_t thisVersion() const = 0;

    // The load and save of loadFromFile and saveToFile without a file: the document's bytes in any
    // of the forms it reads, and the XML text it writes. LoadDocument raises the reader's error and
    // changes nothing then.
    void LoadDocument(const std::string& bytes);
    std::string SaveDocument();

    // loadFromFile of the default document, then untitled.
    void LoadUntitled();
    // The error of a document at path that cannot be loaded for reason, logged with what the reason
    // knows of the position; its text names the file and the reason.
    static ESettingsError CannotLoad(const std::string& path, const std::exception& reason);
    const std::string& current_filename() const { return FCurrentFileName; }
    const std::string& defaultExt() const { return defaultExt_; }
    void setDefaultExt(std::string ext) { defaultExt_ = std::move(ext); }

    // A value of an open key (the key names of str), the default when missing or of another type.
    std::int32_t readRegistryInteger(platform::TRegistry& reg, int index, std::int32_t defaultValue, bool deleteValue) const;
    bool readRegistryBool(platform::TRegistry& reg, int index, bool defaultValue, bool deleteValue) const;

    std::int32_t Version() const { return FVersion; }
    void SetVersion(std::int32_t v) { FVersion = v; }
    // The document's level (llInfo until one is loaded or set).
    TLogLevel LogLevel() const { return FLogLevel; }
    // Sets the document's level, and the process's when the document applies it.
    void SetLogLevel(TLogLevel level);
    // From now on the document's level, at once and whenever it is loaded or set, is the process's,
    // except over a level the command line set (CommandLineLogLevel), which holds for the run.
    void ApplyLogLevelToProcess();

protected:
    TSettingsBase();
    void AfterConstruction() override;

    // The legacy component stream: reads the value of a defined property of the document's
    // component; false for a name the class does not define.
    virtual bool ReadLegacyProperty(const std::string& name, TComponentReader& reader);
    // Takes the values of a document that was loaded completely (of the same class).
    virtual void TakeLoaded(TSettingsBase& loaded);
    // The elements of another program's that the class keeps when it loads and writes back after
    // its properties when it saves; none by default.
    virtual TKeptElements* KeptElements() { return nullptr; }
    bool LoadUnknownProperty(std::string_view name, XmlNode node, TSerializableValueType& valueType,
                             PropertyValue& value, std::unique_ptr<TObject>& objectValue,
                             TPropertySerializationFlags& flags) override;

    std::int32_t currentVersion = -1;

private:
    void LoadInto(TSettingsBase& fresh, const std::string& bytes, bool& propertiesLoaded);
    // LoadDocument; true when the document carried its properties.
    bool LoadDocumentBytes(const std::string& bytes);
    void BackUpBeforeFirstSave(const std::string& path);

    std::int32_t FVersion = 0;
    TLogLevel FLogLevel = llInfo;
    bool appliesLogLevel_ = false;
    std::string FCurrentFileName;
    std::string defaultExt_;
    // A file loaded without its properties (XML without UseRTTI="True"), copied aside before it is
    // first saved over: saving writes this document's values, which did not come from that file.
    std::string loadedWithoutProperties_;
};

}  // namespace kelvara
