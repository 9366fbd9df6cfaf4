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
    return msoControlButton;
}

// Receives the host's clicks of one button. The click is the host's call into the add-in: nothing
// escapes it.
class ButtonClickSink : public ComObject<ICommandBarButtonEvents> {
public:
    explicit ButtonClickSink(std::weak_ptr<TadxCommandBarButton*> button) : button_(std::move(button)) {}

    HRESULT Click(ICommandBarButton*, bool*) override
    {
        std::string error;
        const HRESULT hr = CallGuarded(
            [&] {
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
    controls_.push_back(std::move(control));
    return controls_.back().get();
}

void TadxCommandBarControls::Realize(ICommandBarControls& hostControls)
{
    for (const auto& control : controls_) control->Realize(hostControls);
}

namespace {

// Adds the host's control of control's type and sets what every control has.
ComPtr<ICommandBarControl> AddHostControl(const TadxCommandBarControl& control, ICommandBarControls& hostControls)
{
    ComPtr<ICommandBarControl> host;
    Check(hostControls.Add(HostControlType(control.ControlType()), true, host.put()), "a new control");
    Check(host->put_Caption(control.Caption), "a caption");
    Check(host->put_Tag(control.OfficeTag), "a tag");
    Check(host->put_TooltipText(control.TooltipText), "a tooltip");
    Check(host->put_DescriptionText(control.DescriptionText), "a description");
    Check(host->put_BeginGroup(control.BeginGroup), "a group start");
    Check(host->put_Visible(control.Visible), "a visibility");
    return host;
}

}  // namespace

void TadxCommandBarControl::Realize(ICommandBarControls& hostControls)
{
    AddHostControl(*this, hostControls);
}

void TadxCommandBarButton::Realize(ICommandBarControls& hostControls)
{
    const auto button = AddHostControl(*this, hostControls).As<ICommandBarButton>();
    if (!button) throw Exception("the host's new button is no button");
    Check(button->put_Style(Style), "a button style");
    if (FaceId > 0) Check(button->put_FaceId(FaceId), "a face id");
    std::uint32_t cookie = 0;
    Check(button->Advise(MakeComObject<ButtonClickSink>(self_).get(), &cookie), "a click receiver");
}

void TadxCommandBarButton::Click()
{
    if (OnClick) OnClick(this, nullptr);
}

void TadxCommandBarPopup::Realize(ICommandBarControls& hostControls)
{
    const auto popup = AddHostControl(*this, hostControls).As<ICommandBarPopup>();
    if (!popup) throw Exception("the host's new pop-up is no pop-up");
    ComPtr<ICommandBarControls> inner;
    Check(popup->get_Controls(inner.put()), "the controls of a pop-up");
    controls_.Realize(*inner);
}

void TadxCommandBar::Realize(ICommandBars& hostBars)
{
    if (controls_.Count() == 0) return;
    ComPtr<ICommandBar> bar;
    if (FAILED(hostBars.Find(CommandBarName, bar.put())) || !bar) Check(hostBars.Add(CommandBarName, true, bar.put()), "a new bar");
    Check(bar->put_Visible(Visible), "a bar's visibility");
    ComPtr<ICommandBarControls> hostControls;
    Check(bar->get_Controls(hostControls.put()), "the controls of a bar");
    controls_.Realize(*hostControls);
}

}  // namespace kelvara
