#include "mailhost/MailHost.h"

#include <pugixml.hpp>

#include <algorithm>

#include "mailhost/EmlMessage.h"
#include "platform/Exception.h"

namespace kelvara::mailhost {

using namespace olk;

namespace {

constexpr char kExplorerRibbon[] = "Microsoft.Outlook.Explorer";

// The control passed to a ribbon callback. It keeps its own copies of id and tag, because the
// parsed markup they come from lives only as long as the click, and a reference to the window
// given as context.
class RibbonControl : public ComObject<IRibbonControl> {
public:
    RibbonControl(std::string id, std::string tag, ComPtr<IUnknown> context)
        : id_(std::move(id)), tag_(std::move(tag)), context_(std::move(context))
    {
    }
    HRESULT get_Id(std::string* id) override { return CallGuarded([&] { return ReturnValue(id_, id); }); }
    HRESULT get_Tag(std::string* tag) override { return CallGuarded([&] { return ReturnValue(tag_, tag); }); }
    HRESULT get_Context(IUnknown** context) override { return ReturnInterface(context_.get(), context); }

private:
    std::string id_, tag_;
    ComPtr<IUnknown> context_;
};

}  // namespace

std::string InspectorRibbonId(int itemClass)
{
    switch (itemClass) {
    case olReport: return "Microsoft.Outlook.Report";
    case olMeetingRequest: return "Microsoft.Outlook.MeetingRequest.Read";
    default: return "Microsoft.Outlook.Mail.Read";
    }
}

MailHost::MailHost(HostOptions options, std::function<void(const std::string&)> out,
                   std::function<void(const std::string&)> errors)
    : options_(std::move(options)), out_(std::move(out)), errors_(std::move(errors))
{
    // Uses the member out_, since the parameter out has been moved from by now.
    application_ = MakeComObject<Application>(options_.Version, out_);
}

MailHost::~MailHost()
{
    Shutdown();
}

void MailHost::LoadItems()
{
    for (const std::string& file : options_.MailFiles) {
        // Caught per file, so an unreadable one is reported and the rest still load: of three
        // files with a bad second, the first and third become items.
        try {
            application_->ActiveExplorer().Selected().Items.push_back(
                MakeComObject<MailItem>(ReadEmlFile(file), options_.ItemClass, options_.WithoutHeaders, out_));
        } catch (const std::exception& e) {
            errors_(e.what());
        }
    }
    auto& items = application_->ActiveExplorer().Selected().Items;
    if (options_.OpenInspector && !items.empty()) application_->OpenInspector(items.front());
}

void MailHost::Start()
{
    if (started_) return;
    started_ = true;
    LoadItems();
    LoadAddIns(ext_cm_Startup);
}

void MailHost::LoadAddIns(ext_ConnectMode mode)
{
    for (const RegisteredAddIn& registered : FindRegisteredAddIns()) {
        if (auto addIn = AddIn::Load(registered, errors_)) addIns_.push_back(std::move(addIn));
    }
    IUnknown* application = application_->Identity();
    // All add-ins are loaded before the first is connected.
    for (auto& addIn : addIns_) addIn->OnConnection(application, mode);
    // Start-up completes only once; an add-in connected later gets its ribbons at once.
    const bool startup = mode == ext_cm_Startup;
    // At start-up with RibbonsAfterStartup set, ribbons are requested last, after
    // OnStartupComplete; otherwise they are requested between OnConnection and OnAddInsUpdate.
    if (!startup || !options_.RibbonsAfterStartup) RequestRibbons();
    for (auto& addIn : addIns_) addIn->OnAddInsUpdate();
    if (!startup) return;
    for (auto& addIn : addIns_) addIn->OnStartupComplete();
    if (options_.RibbonsAfterStartup) RequestRibbons();
}

// Does nothing before Start or after Shutdown. The mail items and windows stay as they are; only
// the add-ins are disconnected, released and loaded anew.
void MailHost::ReloadAddIns()
{
    if (!started_) return;
    for (auto& addIn : addIns_) addIn->OnDisconnection(ext_dm_UserClosed);
    UnloadAddIns();
    LoadAddIns(ext_cm_AfterStartup);
    FreeUnusedLibraries();
}

void MailHost::UnloadAddIns()
{
    // Goes first, as the entries point into addIns_. It also makes RequestRibbon ask again after a
    // reload.
    ribbons_.clear();
    for (auto& addIn : addIns_) {
        // Moving the add-in to inUse_ keeps its object alive for later attempts; the null pointer
        // left behind goes with the clear below.
        if (!addIn->Unload()) inUse_.push_back(std::move(addIn));
    }
    addIns_.clear();
}

void MailHost::FreeUnusedLibraries()
{
    // Calls Unload again on each waiting add-in and drops those that now succeed.
    std::erase_if(inUse_, [](const std::unique_ptr<AddIn>& addIn) { return addIn->Unload(); });
}

void MailHost::RequestRibbons()
{
    // Outlook 2007 has ribbons only in its item windows, later versions in the explorer too;
    // earlier versions have none.
    const int major = application_->MajorVersion();
    // With an inspector open, version 11 requests nothing, 12 only the inspector's ribbon, and 14
    // both.
    if (major >= 14) RequestRibbon(kExplorerRibbon);
    if (major >= 12 && application_->ActiveInspector()) RequestRibbon(InspectorRibbonId(options_.ItemClass));
}

// Asks each add-in once per ribbon id. An empty answer is recorded too, so it is not asked for
// again.
void MailHost::RequestRibbon(const std::string& ribbonId)
{
    for (auto& addIn : addIns_) {
        const bool asked = std::any_of(ribbons_.begin(), ribbons_.end(), [&](const Ribbon& r) {
            return r.addIn == addIn.get() && r.ribbonId == ribbonId;
        });
        if (!asked) ribbons_.push_back({addIn.get(), ribbonId, addIn->GetCustomUI(ribbonId)});
    }
}

void MailHost::Shutdown()
{
    if (!started_) return;
    started_ = false;
    // Separate loops, so every add-in hears of the shutdown before the first is disconnected.
    for (auto& addIn : addIns_) addIn->OnBeginShutdown();
    for (auto& addIn : addIns_) addIn->OnDisconnection(ext_dm_HostShutdown);
    UnloadAddIns();
    FreeUnusedLibraries();
}

std::string MailHost::RibbonMarkup(const std::string& ribbonId)
{
    // Asks for the id whatever the version or open windows; the markup then stays in ribbons_,
    // where ClickRibbon finds it as well.
    RequestRibbon(ribbonId);
    std::string text;
    for (const Ribbon& ribbon : ribbons_) {
        if (ribbon.ribbonId == ribbonId) text += ribbon.markup;
    }
    return text;
}

std::string MailHost::CommandBarsText()
{
    std::string text;
    application_->ActiveExplorer().Bars().Print(text, "explorer");
    if (Inspector* inspector = application_->ActiveInspector()) inspector->Bars().Print(text, "inspector");
    return text;
}

std::string MailHost::ItemsText()
{
    std::string text;
    for (const auto& item : application_->ActiveExplorer().Selected().Items) text += item->Describe() + "\n";
    return text;
}

bool MailHost::Click(const std::string& key)
{
    const bool clicked = ClickControl(key);
    // The click may have closed the window that kept a released add-in's library in use.
    FreeUnusedLibraries();
    return clicked;
}

// True means that a control was found, not that its handler succeeded: a failing button is
// reported through errors_ and still gives true.
bool MailHost::ClickControl(const std::string& key)
{
    // The window in front first, as a person would click there.
    CommandBarButton* button = nullptr;
    if (Inspector* inspector = application_->ActiveInspector()) button = inspector->Bars().FindButton(key);
    if (!button) button = application_->ActiveExplorer().Bars().FindButton(key);
    if (button) {
        std::string error;
        const HRESULT hr = CallGuarded([&] { return button->Click(); }, &error);
        if (FAILED(hr)) errors_("click on \"" + key + "\" failed: 0x" + HResultHex(hr) + (error.empty() ? "" : " (" + error + ")"));
        return true;
    }
    if (ClickRibbon(key)) return true;
    errors_("no command-bar button or ribbon control \"" + key + "\"");
    return false;
}

bool MailHost::ClickRibbon(const std::string& key)
{
    for (const Ribbon& ribbon : ribbons_) {
        pugi::xml_document document;
        if (ribbon.markup.empty() || !document.load_string(ribbon.markup.c_str())) continue;
        // Only elements with an onAction count, so a group sharing the key as its label is passed
        // over. The first match in the first matching ribbon takes the click.
        const pugi::xml_node node = document.find_node([&](const pugi::xml_node& node) {
            return node.attribute("onAction") && (node.attribute("id").value() == key || node.attribute("label").value() == key ||
                                                  node.attribute("tag").value() == key);
        });
        if (!node) continue;
        ComPtr<IUnknown> context;
        // The explorer also serves as context for an inspector ribbon when no inspector is open,
        // as after RibbonMarkup asked for one.
        if (ribbon.ribbonId == kExplorerRibbon || !application_->ActiveInspector()) {
            context = ComPtr<IUnknown>(application_->ActiveExplorer().Identity());
        } else {
            context = ComPtr<IUnknown>(application_->ActiveInspector()->Identity());
        }
        // pugixml gives an empty string for a missing attribute, so a control without a tag
        // reports an empty one.
        const auto control = MakeComObject<RibbonControl>(node.attribute("id").value(), node.attribute("tag").value(), context);
        Variant result;
        ribbon.addIn->InvokeRibbonCallback(node.attribute("onAction").value(), control.get(), &result);
        return true;
    }
    return false;
}

}  // namespace kelvara::mailhost
