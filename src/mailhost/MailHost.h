// The host's session, as Outlook runs one: it reads the messages, finds and loads the registered
// add-ins, raises their events (connection, ribbon requests before or after start-up complete,
// shutdown), shows ribbons and command bars as text and clicks their controls.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "mailhost/AddIn.h"
#include "mailhost/OutlookWindows.h"

namespace kelvara::mailhost {

struct HostOptions {
    std::string Version = "16.0.0.0";
    std::vector<std::string> MailFiles;     // the explorer's selection, in order
    int ItemClass = olk::olMail;            // 43, 46, 47 or 53
    bool WithoutHeaders = false;            // items without transport headers
    bool OpenInspector = false;             // the first message open in an inspector
    bool RibbonsAfterStartup = false;       // ribbon requests after OnStartupComplete, not before
};

class MailHost {
public:
    // out receives the verbs' output, errors the error lines (both whole lines without line end).
    MailHost(HostOptions options, std::function<void(const std::string&)> out, std::function<void(const std::string&)> errors);
    ~MailHost();

    // Reads the messages (a file that cannot be read is reported and left out), loads the add-ins
    // and raises connection, ribbon requests and start-up complete.
    void Start();
    // Raises shutdown and disconnection and releases the add-ins.
    void Shutdown();
    // Switches the add-ins off and on again, as the mail program's add-in dialog does: each is
    // disconnected (closed by the user) and released, then loaded anew and connected after start-up.
    void ReloadAddIns();
    // Asks the libraries of released add-ins that were still in use whether they can be unloaded
    // now, as the mail program does from time to time, and lets go of those that agree. A click,
    // a reload and the shutdown end with it.
    void FreeUnusedLibraries();

    // The customUI markup of every add-in for ribbonId (asking them when not asked yet).
    std::string RibbonMarkup(const std::string& ribbonId);
    // The command bars of the explorer and the inspector as a tree.
    std::string CommandBarsText();
    // The items of the selection as text.
    std::string ItemsText();
    // Clicks the command-bar button or the ribbon control whose caption, label, tag or id is key.
    // False, after reporting it, when there is none.
    bool Click(const std::string& key);

    Application& App() { return *application_; }

    // The ribbons asked for, per add-in.
    struct Ribbon {
        AddIn* addIn;
        std::string ribbonId;
        std::string markup;
    };
    const std::vector<Ribbon>& Ribbons() const { return ribbons_; }

private:
    void LoadItems();
    void LoadAddIns(olk::ext_ConnectMode mode);
    // Releases the add-ins, keeping those whose library is still in use.
    void UnloadAddIns();
    void RequestRibbons();
    void RequestRibbon(const std::string& ribbonId);
    bool ClickControl(const std::string& key);
    bool ClickRibbon(const std::string& key);

    HostOptions options_;
    std::function<void(const std::string&)> out_, errors_;
    olk::ComPtr<Application> application_;
    std::vector<std::unique_ptr<AddIn>> addIns_;
    std::vector<std::unique_ptr<AddIn>> inUse_;  // released, their library not unloaded yet
    std::vector<Ribbon> ribbons_;
    bool started_ = false;
};

// The ribbon id of an inspector's ribbon for an item class.
std::string InspectorRibbonId(int itemClass);

}  // namespace kelvara::mailhost
