/*
 * Builds command-bar components as live controls in the host's windows and takes them out again.
 * TadxCommandBar::Realize finds or adds the bar, then each control builds itself through
 * AddHostControl; a button adds a click receiver and a pop-up goes on to its inner controls. A
 * refused step throws and leaves what was built so far for Unrealize, which logs refusals and
 * carries on. Clicks return through ButtonClickSink to the button's OnClick.
 */
#include "CommonOLK/AdxCommandBars.h"

#include "Common/Logging.h"
#include "olk/CallGuard.h"
#include "olk/ComObject.h"
#include "olk/Office.h"
#include "platform/Exception.h"

namespace kelvara {

using namespace olk;

namespace {

// Raises when the host refused a call: the pack cannot build what it was asked to.
void Check(HRESULT hr, const char* what)
{
    if (FAILED(hr)) throw Exception(std::string("the host refused ") + what + ": 0x" + HResultHex(hr));
}

int HostControlType(TadxControlType type)
{
    switch (type) {
    case adxButton: return msoControlButton;
    case adxEdit: return msoControlEdit;
    case adxDropdown: return msoControlDropdown;
    case adxComboBox: return msoControlComboBox;
    case adxPopup: return msoControlPopup;
    }
    // A value outside the enumeration ends up here and is built as a plain button.
    return msoControlButton;
}

// Receives the host's clicks of one button. The click is the host's call into the add-in: nothing
// escapes it.
class ButtonClickSink : public ComObject<ICommandBarButtonEvents> {
public:
    explicit ButtonClickSink(std::weak_ptr<TadxCommandBarButton*> button) : button_(std::move(button)) {}

    // Neither argument is used: the button comes from button_, and the host's flag stays as it
    // was.
    HRESULT Click(ICommandBarButton*, bool*) override
    {
        std::string error;
        const HRESULT hr = CallGuarded(
            [&] {
                // The lock fails once the button and its self_ are destroyed. It keeps the cell
                // holding the button's address alive, not the button itself.
                if (const auto button = button_.lock()) (*button)->Click();
            },
            &error);
        if (FAILED(hr)) LogError(lvError, "command-bar click failed: " + error);
        return hr;
    }

private:
    std::weak_ptr<TadxCommandBarButton*> button_;
};

}  // namespace

std::string ControlTypeName(TadxControlType type)
{
    switch (type) {
    case adxButton: return "adxButton";
    case adxEdit: return "adxEdit";
    case adxDropdown: return "adxDropdown";
    case adxComboBox: return "adxComboBox";
    case adxPopup: return "adxPopup";
    }
    // A value outside the enumeration is given as its number, so Add's message for 7 reads
    // "Control type for 7".
    return std::to_string(static_cast<int>(type));
}

TadxCommandBarControl* TadxCommandBarControls::Add(TadxControlType type)
{
    std::unique_ptr<TadxCommandBarControl> control;
    switch (type) {
    case adxButton: control = std::make_unique<TadxCommandBarButton>(); break;
    case adxPopup: control = std::make_unique<TadxCommandBarPopup>(); break;
    case adxEdit:
    case adxDropdown:
    case adxComboBox: control = std::make_unique<TadxCommandBarControl>(type); break;
    default: RaiseNotImplemented("Control type for " + ControlTypeName(type));
    }
    // The vector holds pointers, so a control returned earlier keeps its address when the vector
    // grows.
    controls_.push_back(std::move(control));
    return controls_.back().get();
}

void TadxCommandBarControls::Realize(ICommandBarControls& hostControls)
{
    // An exception ends the loop with the earlier controls still in the host; each keeps its
    // host_, so Unrealize can remove them.
    for (const auto& control : controls_) control->Realize(hostControls);
}

void TadxCommandBarControls::Unrealize() noexcept
{
    for (const auto& control : controls_) control->Unrealize();
}

namespace {

// Removing the add-in's controls runs while it is switched off or freed: a refusal of the host
// is logged and the rest is still removed.
void LogRefused(HRESULT hr, const char* what, const std::string& caption) noexcept
{
    // Building the text can itself throw, and an exception leaving a noexcept function would end
    // the process.
    try {
        LogError(lvError, std::string("the host refused removing ") + what + " \"" + caption + "\": 0x" + HResultHex(hr));
    } catch (...) {
    }
}

}  // namespace

ComPtr<ICommandBarControl> TadxCommandBarControl::AddHostControl(ICommandBarControls& hostControls)
{
    // The call is virtual: a rebuilt button first gives up its click receiver, and a pop-up its
    // inner controls.
    if (host_) Unrealize();
    // host_ is filled before the properties are set, so a control whose caption, say, is refused
    // can still be removed by Unrealize.
    Check(hostControls.Add(HostControlType(ControlType()), true, host_.put()), "a new control");
    Check(host_->put_Caption(Caption), "a caption");
    Check(host_->put_Tag(OfficeTag), "a tag");
    Check(host_->put_TooltipText(TooltipText), "a tooltip");
    Check(host_->put_DescriptionText(DescriptionText), "a description");
    Check(host_->put_BeginGroup(BeginGroup), "a group start");
    Check(host_->put_Visible(Visible), "a visibility");
    return host_;
}

void TadxCommandBarControl::Realize(ICommandBarControls& hostControls)
{
    AddHostControl(hostControls);
}

void TadxCommandBarControl::Unrealize() noexcept
{
    if (!host_) return;
    if (const HRESULT hr = host_->Delete(); FAILED(hr)) LogRefused(hr, "the control", Caption);
    // Let go even after a refusal, so a second Unrealize does nothing and a later Realize starts
    // with a new control.
    host_.reset();
}

void TadxCommandBarButton::Realize(ICommandBarControls& hostControls)
{
    const auto button = AddHostControl(hostControls).As<ICommandBarButton>();
    if (!button) throw Exception("the host's new button is no button");
    Check(button->put_Style(Style), "a button style");
    if (FaceId > 0) Check(button->put_FaceId(FaceId), "a face id");
    Check(button->Advise(MakeComObject<ButtonClickSink>(self_).get(), &cookie_), "a click receiver");
    // Set only after Advise has succeeded, so Unrealize passes Unadvise a cookie that belongs to a
    // registered receiver.
    hostButton_ = button;
}

void TadxCommandBarButton::Unrealize() noexcept
{
    // A host that keeps the control after all (it is shared) no longer calls into the add-in.
    if (hostButton_) {
        if (const HRESULT hr = hostButton_->Unadvise(cookie_); FAILED(hr)) LogRefused(hr, "the click receiver of", Caption);
        hostButton_.reset();
    }
    TadxCommandBarControl::Unrealize();
}

void TadxCommandBarButton::Click()
{
    if (OnClick) OnClick(this, nullptr);
}

void TadxCommandBarPopup::Realize(ICommandBarControls& hostControls)
{
    const auto popup = AddHostControl(hostControls).As<ICommandBarPopup>();
    if (!popup) throw Exception("the host's new pop-up is no pop-up");
    ComPtr<ICommandBarControls> inner;
    Check(popup->get_Controls(inner.put()), "the controls of a pop-up");
    controls_.Realize(*inner);
}

void TadxCommandBarPopup::Unrealize() noexcept
{
    // The inner controls go first, while the pop-up that holds them is still in the host.
    controls_.Unrealize();
    TadxCommandBarControl::Unrealize();
}

void TadxCommandBar::Realize(ICommandBars& hostBars)
{
    if (hostBar_) Unrealize();
    if (controls_.Count() == 0) return;
    // A failed search and one that yields no bar both lead to adding it. addedBar_ stays false for
    // a bar that was found, which keeps Unrealize from deleting it.
    if (FAILED(hostBars.Find(CommandBarName, hostBar_.put())) || !hostBar_) {
        Check(hostBars.Add(CommandBarName, true, hostBar_.put()), "a new bar");
        addedBar_ = true;
    }
    Check(hostBar_->put_Visible(Visible), "a bar's visibility");
    ComPtr<ICommandBarControls> hostControls;
    Check(hostBar_->get_Controls(hostControls.put()), "the controls of a bar");
    controls_.Realize(*hostControls);
}

void TadxCommandBar::Unrealize() noexcept
{
    controls_.Unrealize();
    // A bar that another add-in has put controls on meanwhile stays for them.
    ComPtr<ICommandBarControls> left;
    int count = 0;
    // The count is taken after the add-in's own controls are removed: 0 deletes the bar, while one
    // control of another add-in gives 1 and keeps it. If the host cannot give the count, the bar
    // stays too.
    if (hostBar_ && addedBar_ && SUCCEEDED(hostBar_->get_Controls(left.put())) && left &&
        SUCCEEDED(left->get_Count(&count)) && count == 0) {
        if (const HRESULT hr = hostBar_->Delete(); FAILED(hr)) LogRefused(hr, "the bar", CommandBarName);
    }
    hostBar_.reset();
    addedBar_ = false;
}

}  // namespace kelvara
