// An add-in of the tests' own, loaded by kvr-mailhost: it registers itself for the user, traces
// every event it receives to standard output, adds a command bar (Outlook without ribbons) or a
// ribbon button, and its commands read the selected message, ask a question in a message box and
// break the rules (an exception out of a click) so the host's guard can be seen.
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "olk/ClassFactory.h"
#include "olk/MapiProp.h"
#include "olk/Office.h"
#include "olk/Outlook.h"
#include "platform/ModulePath.h"
#include "platform/Registry.h"

using namespace kelvara::olk;

namespace {

// Used both for the registration and in DllGetClassObject. The two must agree, or the host would
// find the library but get no class from it.
constexpr GUID kAddInClass = MakeGuid("{3720D8B1-BA7A-4AE8-8611-3B330F6A3FE3}");
// A class the library serves whose objects are no add-ins.
constexpr GUID kPlainClass = MakeGuid("{9FE2266F-7077-464B-A257-94D699DED1AE}");
// The host puts this name in front of its reports about a failed event, and MailHostTest expects
// it there.
constexpr char kProgId[] = "KvrTest.TestAddIn";

// Both counts must be 0 before DllCanUnloadNow agrees. The class factories receive gLocks, and
// gObjects follows the AddIn objects alive. They are atomic, so a change from another thread is
// not lost.
std::atomic<long> gLocks{0};
std::atomic<long> gObjects{0};

// The event named by KVR_TEST_ADDIN_FAIL fails: "OnConnection" with a failure code,
// "OnStartupComplete" with an exception that breaks the rule.
bool Fails(const char* event)
{
    // The variable is read at each call. When it is unset, no event fails.
    const char* name = std::getenv("KVR_TEST_ADDIN_FAIL");
    return name && std::string(name) == event;
}

void Trace(const std::string& line)
{
    // Flushed after each line, since output to a file is otherwise held back in a buffer. The
    // tests compare the order of these lines with what the host prints between them.
    std::printf("addin: %s\n", line.c_str());
    std::fflush(stdout);
}

std::string Text(const Variant& value)
{
    // Text is returned as it is and a number with six decimals, as std::to_string writes it. A
    // value of another type, or none, gives "-".
    if (const auto* text = std::get_if<std::string>(&value.value())) return *text;
    if (const auto* number = std::get_if<double>(&value.value())) return std::to_string(*number);
    return "-";
}

// Reads the first selected item (or the open inspector's item) the way the real add-in does.
void DescribeItem(IOutlookApplication* application, bool fromInspector)
{
    // Stays null when there is no inspector, no current item or an empty selection. Those cases
    // end in "no item" below.
    ComPtr<IOutlookItem> item;
    if (fromInspector) {
        ComPtr<IInspector> inspector;
        application->get_ActiveInspector(inspector.put());
        if (inspector) inspector->get_CurrentItem(item.put());
    } else {
        ComPtr<IExplorer> explorer;
        ComPtr<ISelection> selection;
        application->get_ActiveExplorer(explorer.put());
        explorer->get_Selection(selection.put());
        int count = 0;
        selection->get_Count(&count);
        Trace("selection count " + std::to_string(count));
        // The selection counts from 1, so this is the first selected message.
        if (count > 0) selection->Item(1, item.put());
    }
    if (!item) {
        Trace("no item");
        return;
    }
    int itemClass = 0;
    item->get_Class(&itemClass);
    ComPtr<IUnknown> mapi;
    item->get_MAPIObject(mapi.put());
    // The sender, headers and time are read as MAPI properties of the object behind the item and
    // not through the item's own interface.
    const auto props = mapi.As<IMAPIProp>();
    Trace("class " + std::to_string(itemClass));
    for (const auto& [name, tag] : {std::pair{"sender", PR_SENDER_NAME_W}, std::pair{"headers", PR_TRANSPORT_MESSAGE_HEADERS_W},
                                    std::pair{"submit", PR_CLIENT_SUBMIT_TIME}}) {
        Variant value;
        const HRESULT hr = props->GetProp(tag, &value);
        // A missing property prints "(none)", which keeps it apart from one that is there but is
        // neither text nor a number.
        std::string text = hr == MAPI_E_NOT_FOUND ? "(none)" : Text(value);
        // Long headers are cut to their first line, so that the trace entry stays on one line.
        // Text of 40 characters or fewer is kept whole.
        if (std::string(name) == "headers" && text.size() > 40) text = text.substr(0, text.find("\r\n"));
        Trace(std::string(name) + " " + text);
    }
}

// Declared ahead because ButtonSink holds a pointer to it. Click is defined only after the class
// is complete, since it calls one of its methods.
class AddIn;

// Receives a button's clicks and hands them to the add-in. AddButton makes one for every button,
// and the button's tag tells the commands apart.
class ButtonSink : public ComObject<ICommandBarButtonEvents> {
public:
    explicit ButtonSink(AddIn* addIn) : addIn_(addIn) {}
    HRESULT Click(ICommandBarButton* control, bool* cancelDefault) override;

private:
    // A plain pointer that holds no reference, so a sink does not keep the add-in alive. The
    // add-in has to outlive the clicks.
    AddIn* addIn_;
};

// The add-in object the host talks to, through three interfaces: the life-cycle events, the
// request for ribbon XML and the ribbon's callbacks. The application received in OnConnection is
// used by all commands until OnDisconnection. Commands arrive by two ways, Invoke for ribbon
// buttons and Clicked for command-bar buttons, and both end in DescribeItem or Ask.
class AddIn : public ComObject<IDTExtensibility2, IRibbonExtensibility, IRibbonCallbacks> {
public:
    AddIn() { ++gObjects; }
    ~AddIn() override { --gObjects; }

    HRESULT OnConnection(IUnknown* application, int connectMode, IUnknown*) override
    {
        // The application is kept before the requested failure is returned, so the add-in still
        // works when the host goes on after a failed OnConnection.
        ComPtr<IUnknown>(application).As(application_);
        std::string version;
        if (application_) application_->get_Version(&version);
        Trace("OnConnection mode " + std::to_string(connectMode) + " version " + version);
        return Fails("OnConnection") ? E_FAIL : S_OK;
    }
    HRESULT OnDisconnection(int removeMode) override
    {
        Trace("OnDisconnection mode " + std::to_string(removeMode));
        // Gives the host's application object back. The commands use application_ and so must not
        // run after this point.
        application_.reset();
        return S_OK;
    }
    HRESULT OnAddInsUpdate() override
    {
        Trace("OnAddInsUpdate");
        return S_OK;
    }
    HRESULT OnStartupComplete() override
    {
        // The choice is made here because a host with ribbons normally has asked for them by now.
        // The trace and the requested failure come first, so a failing start-up adds no command
        // bar.
        Trace(std::string("OnStartupComplete") + (hasRibbons_ ? " after ribbons" : " without ribbons"));
        if (Fails("OnStartupComplete")) throw std::runtime_error("start-up broke");
        if (!hasRibbons_) AddCommandBar();
        return S_OK;
    }
    HRESULT OnBeginShutdown() override
    {
        Trace("OnBeginShutdown");
        return S_OK;
    }

    HRESULT GetCustomUI(const std::string& ribbonId, std::string* customUI) override
    {
        Trace("GetCustomUI " + ribbonId);
        // Set for every ribbon id, even one that gets no XML: being asked at all shows that the
        // host has ribbons. A first request after OnStartupComplete comes too late to keep the
        // command bar away.
        hasRibbons_ = true;
        customUI->clear();
        if (ribbonId == "Microsoft.Outlook.Explorer" || ribbonId == "Microsoft.Outlook.Mail.Read") {
            // The context becomes part of each control's id, so the same button differs between
            // windows: "testSender0rcExplorer0" in the explorer and "testSender0rcRead0" in an
            // opened message.
            const std::string context = ribbonId == "Microsoft.Outlook.Explorer" ? "rcExplorer" : "rcRead";
            *customUI = R"(<customUI xmlns="http://schemas.microsoft.com/office/2009/07/customui"><ribbon><tabs>)"
                        R"(<tab id="testTab" label="Test"><group id="testGroup" label="Test">)"
                        R"(<button id="testRibbonButton0)" + context + R"(0" label="Ask" tag="ask" onAction="OnAsk"/>)"
                        R"(<button id="testSender0)" + context + R"(0" label="Sender" tag="sender" onAction="OnSender"/>)"
                        R"(</group></tab></tabs></ribbon></customUI>)";
        }
        return S_OK;
    }

    HRESULT Invoke(const std::string& callback, IRibbonControl* control, Variant*) override
    {
        std::string id, tag;
        ComPtr<IUnknown> context;
        control->get_Id(&id);
        control->get_Tag(&tag);
        control->get_Context(context.put());
        // The window is recognised by the interfaces its object offers. A context that is neither
        // kind counts as the explorer, and the selection is read then.
        const bool inspector = !context.As<IExplorer>() && context.As<IInspector>();
        Trace(callback + " id " + id + " tag " + tag + " in " + (inspector ? "inspector" : "explorer"));
        if (callback == "OnAsk") return Ask();
        if (callback == "OnSender") {
            DescribeItem(application_.get(), inspector);
            return S_OK;
        }
        // Reached for a callback name that the ribbon XML above does not use.
        return DISP_E_MEMBERNOTFOUND;
    }

    HRESULT Ask()
    {
        // Blocks until the box is answered or closed, so the trace with the answer always comes
        // after the question.
        const auto answer = QMessageBox::question(nullptr, "Test add-in", "Ask the sender?", QMessageBox::Yes | QMessageBox::No);
        Trace(std::string("answer ") + (answer == QMessageBox::Yes ? "yes" : "no"));
        return S_OK;
    }

    void Clicked(ICommandBarButton* control)
    {
        // The tags are those given in AddCommandBar, and a tag without a command here is only
        // traced. The exception for "throw_4" is not caught in this class and leaves through
        // ButtonSink::Click.
        std::string tag;
        control->get_Tag(&tag);
        Trace("clicked " + tag);
        if (tag == "sender_2") DescribeItem(application_.get(), false);
        if (tag == "ask_3") Ask();
        if (tag == "throw_4") throw std::runtime_error("the test add-in broke the rule");
        if (tag == "compose_5") Compose();
    }

private:
    // A new mail item through the automation calls, as the support e-mail makes one.
    void Compose()
    {
        // The steps follow Outlook's automation: log on to the MAPI name space, create the item,
        // fill it, then save and display it. Everything is filled in before Save, so the saved and
        // the displayed item read the same, as the test for new mail items expects.
        ComPtr<INameSpace> nameSpace;
        application_->GetNamespace("MAPI", nameSpace.put());
        nameSpace->Logon();
        ComPtr<IOutlookItem> item;
        application_->CreateItem(olMailItem, item.put());
        const auto mail = item.As<IMailItem>();
        mail->put_Subject("Kelvara application support request");
        mail->put_Body("Please describe.");
        ComPtr<IRecipients> recipients;
        mail->get_Recipients(recipients.put());
        recipients->Add("support@example.com");
        ComPtr<IAttachments> attachments;
        mail->get_Attachments(attachments.put());
        attachments->Add("/tmp/settings.xml");
        mail->Save();
        mail->Display(false);
    }

    void AddCommandBar()
    {
        // The pop-up is added to the bar before "&Sender" and therefore stands first. The other
        // three buttons go into the pop-up's own controls. MailHostTest compares the resulting
        // tree line by line, so a change of order, caption or tag here has to be made there too.
        ComPtr<IExplorer> explorer;
        application_->get_ActiveExplorer(explorer.put());
        ComPtr<ICommandBars> bars;
        explorer->get_CommandBars(bars.put());
        ComPtr<ICommandBar> bar;
        bars->Add("Test", true, bar.put());
        ComPtr<ICommandBarControls> controls;
        bar->get_Controls(controls.put());
        ComPtr<ICommandBarControl> popupControl;
        controls->Add(msoControlPopup, true, popupControl.put());
        popupControl->put_Caption("Test");
        ComPtr<ICommandBarControls> popupControls;
        popupControl.As<ICommandBarPopup>()->get_Controls(popupControls.put());
        AddButton(controls.get(), "&Sender", "sender_2", 47, true);
        AddButton(popupControls.get(), "Ask...", "ask_3", 0, false);
        AddButton(popupControls.get(), "Throw", "throw_4", 487, true);
        AddButton(popupControls.get(), "Compose", "compose_5", 0, false);
    }

    void AddButton(ICommandBarControls* controls, const std::string& caption, const std::string& tag, int faceId, bool beginGroup)
    {
        // Caption, tag and group belong to the general control, while face, style and click events
        // need the button interface, hence the second pointer to the same object.
        ComPtr<ICommandBarControl> control;
        controls->Add(msoControlButton, true, control.put());
        control->put_Caption(caption);
        control->put_Tag(tag);
        control->put_BeginGroup(beginGroup);
        const auto button = control.As<ICommandBarButton>();
        button->put_FaceId(faceId);
        button->put_Style(msoButtonIconAndCaption);
        std::uint32_t cookie = 0;
        // The pointer made here is gone at the end of the statement, so from then on the sink
        // lives by the reference the button holds.
        button->Advise(MakeComObject<ButtonSink>(this).get(), &cookie);
    }

    // Null before OnConnection and after OnDisconnection.
    ComPtr<IOutlookApplication> application_;
    bool hasRibbons_ = false;
};

HRESULT ButtonSink::Click(ICommandBarButton* control, bool*)
{
    // No guard stands here: the exception for "throw_4" has to reach the host, whose report of it
    // is what the test checks.
    addIn_->Clicked(control);  // lets an exception out on purpose
    return S_OK;
}

// A proper COM object that lacks IDTExtensibility2. The host can create it but must refuse it as
// an add-in, so what its methods return does not matter.
class PlainObject : public ComObject<IRibbonControl> {
public:
    HRESULT get_Id(std::string*) override { return E_NOTIMPL; }
    HRESULT get_Tag(std::string*) override { return E_NOTIMPL; }
    HRESULT get_Context(IUnknown**) override { return E_NOTIMPL; }
};

// Writes or removes the three keys that make the add-in known for the current user. Both
// directions build the key names in one place, so that they cannot drift apart.
HRESULT WriteRegistration(bool remove)
{
    using namespace kelvara::platform;
    return CallGuarded([&] {
        TRegistry registry;
        registry.SetRootKey(HKEY_CURRENT_USER);
        const std::string classKey = "\\Software\\Classes\\CLSID\\" + GuidToString(kAddInClass);
        const std::string addInKey = std::string("\\Software\\Microsoft\\Office\\Outlook\\AddIns\\") + kProgId;
        const std::string progIdKey = std::string("\\Software\\Classes\\") + kProgId;
        if (remove) {
            for (const auto& key : {classKey, addInKey, progIdKey}) registry.DeleteKey(key);
            return S_OK;
        }
        // The add-in key is written last, so when one of the class keys cannot be opened, no
        // add-in entry is made that would point to an incomplete class.
        if (!registry.OpenKey(progIdKey + "\\CLSID", true)) return SELFREG_E_CLASS;
        registry.WriteString("", GuidToString(kAddInClass));
        if (!registry.OpenKey(classKey + "\\InprocServer32", true)) return SELFREG_E_CLASS;
        // The library enters its own path, so the registration fits wherever the file was built.
        registry.WriteString("", CurrentModulePath());
        if (!registry.OpenKey(addInKey, true)) return SELFREG_E_CLASS;
        registry.WriteString("FriendlyName", "Test add-in");
        registry.WriteInteger("LoadBehavior", 3);
        registry.WriteInteger("CommandLineSafe", 0);
        return S_OK;
    });
}

}  // namespace

extern "C" [[gnu::visibility("default")]] HRESULT DllGetClassObject(const CLSID& clsid, const IID& iid, void** object)
{
    return CallGuarded([&] {
        // The pointer to the new factory is temporary. QueryInterface adds the caller's reference
        // before it goes, and when the interface is not offered the factory disappears with it.
        if (clsid == kAddInClass) return MakeComObject<ClassFactory<AddIn>>(&gLocks)->QueryInterface(iid, object);
        if (clsid == kPlainClass) return MakeComObject<ClassFactory<PlainObject>>(&gLocks)->QueryInterface(iid, object);
        // The host reports this code as 0x80040111, which the test with an unknown class
        // identifier looks for.
        return CLASS_E_CLASSNOTAVAILABLE;
    });
}

extern "C" [[gnu::visibility("default")]] HRESULT DllCanUnloadNow()
{
    // The trace gives the number of add-in objects still alive, so a reference the host forgot
    // would show as a count above 0.
    Trace("DllCanUnloadNow " + std::to_string(gObjects.load()) + " objects");
    return gObjects == 0 && gLocks == 0 ? S_OK : S_FALSE;
}

// Exported under its plain C name, since the host looks the function up by that name in the loaded
// library.
extern "C" [[gnu::visibility("default")]] HRESULT DllRegisterServer()
{
    return WriteRegistration(false);
}

extern "C" [[gnu::visibility("default")]] HRESULT DllUnregisterServer()
{
    return WriteRegistration(true);
}
