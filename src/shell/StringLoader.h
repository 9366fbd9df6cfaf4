// Translation of the program's user-visible texts from one language file. Numbered texts go
// through LoadStr and LoadStrFmt with a built-in English default; forms are translated component
// by component (shell/gui/FormTranslation.h) with the lookups of this class.
//
// Language files are outside input: a value with a malformed escape raises EUnescapeError, and
// LoadStrFmt falls back to the English default when a translation does not fit its arguments.
// A loader runs in pass-through mode (every lookup answers the built-in text) inside a library,
// without a file, and after an error with its file.
#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "Common/HelpViewer.h"
#include "platform/Exception.h"
#include "platform/Format.h"

namespace kelvara {

class TQVMemIniFile;

class EUnescapeError : public Exception {
public:
    using Exception::Exception;
    const char* ClassName() const override { return "EUnescapeError"; }
    int HelpContext() const override { return hcLanguageText; }
};

class TStringLoader {
public:
    // The address named in the first comment line of a new language file.
    static const char* LanguagesPageURL;

    // fileName "": pass-through. Otherwise the file's folder is created, its encoding detected
    // and the file read; any error is logged and leaves the loader in pass-through mode.
    explicit TStringLoader(const std::string& fileName);
    ~TStringLoader();
    TStringLoader(const TStringLoader&) = delete;
    TStringLoader& operator=(const TStringLoader&) = delete;

    bool writeBack = false;    // add texts that the file lacks to it
    std::string FSection;      // the section of the component lookups in progress
    bool myIsLibrary = false;  // pass-through mode

    TQVMemIniFile& MemIniFile() { return *FMemIniFile; }

    // One numbered text; index -1 is never translated. Raises EUnescapeError (see SetBadTextHandler).
    std::string loadResourceStr(int index, std::string_view internalValue);

    // Properties of a component that must not be translated; "*" first clears the component's list.
    void MakeUntranslatable(const void* instance, std::string_view property);
    bool IsUntranslatable(const void* instance, std::string_view property) const;

    // The translation of one property of a component in FSection: keyName is the component's name
    // mapped through its form's previous names, ownName its name as it stands (empty: never
    // written back). Empty texts are looked up only for "Hint". Raises EUnescapeError (see
    // SetBadTextHandler).
    std::string LookupComponentText(const void* component, std::string_view keyName, std::string_view ownName,
                                    std::string_view property, std::string_view current);

    // Adds or replaces the key and saves the file; a failure is logged and switches the loader to
    // pass-through mode. A lossy file (see TQVMemIniFile) is not saved: write-back stops instead.
    void writeBackValue(std::string_view section, std::string_view name, std::string_view value);

private:
    std::map<const void*, std::set<std::string>> FUntranslatables;
    std::unique_ptr<TQVMemIniFile> FMemIniFile;
};

// What a lookup does with a malformed text. Without a handler it raises EUnescapeError to the
// caller; with one (the main window installs it, so that the window opens whatever the language
// file holds) the handler is told and the built-in English text is used in its place.
using TBadTextHandler = std::function<void(const EUnescapeError&)>;
// An empty handler restores raising.
void SetBadTextHandler(TBadTextHandler handler);
// Installs the handler that a program's windows use: the text stays English, and the first
// malformed text is logged and handed to show as an error that names the language file (its
// topic on F1); later ones are used in English silently.
void ReportBadTextsOnce(std::function<void(const EUnescapeError&)> show);

// The current loader; a pass-through one is created when there is none.
TStringLoader& GetStringLoader();
// Frees the current loader and makes loader the current one.
void SetStringLoader(std::unique_ptr<TStringLoader> loader);

std::string LoadStr(int index, std::string_view defaultText);
// The text formatted with args; a translation that fails to format (or to unescape) gives the
// default formatted, and a default that fails too "FormatErr(<index>):<default>". Never raises.
std::string LoadStrFmt(int index, std::string_view defaultFormat, std::initializer_list<FormatArg> args);

// The unit's end: its trace lines; the loader itself lives until the process ends.
void FinalizeLoadStringsUnit();

// The escapes of language-file values: \a \b \t \n \v \f \r \e \\ and \OOO (three octal digits).
std::string EscapeText(std::string_view text);
// Raises EUnescapeError for a malformed escape.
std::string UnescapeText(std::string_view text);

}  // namespace kelvara
