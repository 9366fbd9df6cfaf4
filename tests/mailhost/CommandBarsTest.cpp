#include "mailhost/CommandBars.h"

#include <gtest/gtest.h>

namespace kelvara::mailhost {
namespace {

using namespace olk;

// Receives a button's clicks and deletes the button while it runs, as an add-in switched off from
// its own command would.
class DeletingSink : public ComObject<ICommandBarButtonEvents> {
public:
    explicit DeletingSink(int* clicks) : clicks_(clicks) {}
    HRESULT Click(ICommandBarButton* control, bool*) override
    {
        ++*clicks_;
        return control->Delete();
    }

private:
    int* clicks_;
};

ComPtr<ICommandBarControl> AddControl(ICommandBarControls& controls, int type, const std::string& caption)
{
    ComPtr<ICommandBarControl> control;
    EXPECT_EQ(controls.Add(type, true, control.put()), S_OK);
    control->put_Caption(caption);
    return control;
}

// What an add-in built is taken out again: a button, a pop-up with what it holds, and a bar; each
// only once, and a control whose bar is gone is in none.
TEST(CommandBars, DeletedControlsAndBarsLeaveTheWindow)
{
    const auto bars = MakeComObject<CommandBars>();
    ComPtr<ICommandBar> bar;
    ASSERT_EQ(bars->Add("Kelvara", true, bar.put()), S_OK);
    ComPtr<ICommandBarControls> controls;
    bar->get_Controls(controls.put());
    const auto button = AddControl(*controls, msoControlButton, "Zone");
    const auto popup = AddControl(*controls, msoControlPopup, "Kelvara");
    ComPtr<ICommandBarControls> inner;
    popup.As<ICommandBarPopup>()->get_Controls(inner.put());
    const auto about = AddControl(*inner, msoControlButton, "About...");

    std::string text;
    bars->Print(text, "explorer");
    EXPECT_EQ(text, "explorer bar \"Kelvara\"\n  button \"Zone\" style=0\n  popup \"Kelvara\"\n    button \"About...\" style=0\n");

    EXPECT_EQ(button->Delete(), S_OK);
    EXPECT_EQ(button->Delete(), E_UNEXPECTED);
    EXPECT_EQ(popup->Delete(), S_OK);
    text.clear();
    bars->Print(text, "explorer");
    EXPECT_EQ(text, "explorer bar \"Kelvara\"\n");
    EXPECT_EQ(bars->FindButton("About..."), nullptr);
    // The pop-up's own controls went with it, though the add-in still holds one.
    EXPECT_EQ(about->Delete(), S_OK);
    EXPECT_EQ(about->Delete(), E_UNEXPECTED);

    EXPECT_EQ(bar->Delete(), S_OK);
    EXPECT_EQ(bar->Delete(), E_UNEXPECTED);
    int count = -1;
    bars->get_Count(&count);
    EXPECT_EQ(count, 0);

    // The window closed while the add-in still holds a bar and a control: they are in none.
    auto window = MakeComObject<CommandBars>();
    ComPtr<ICommandBar> other;
    window->Add("Other", true, other.put());
    ComPtr<ICommandBarControls> otherControls;
    other->get_Controls(otherControls.put());
    const auto kept = AddControl(*otherControls, msoControlButton, "Kept");
    otherControls.reset();
    window.reset();
    EXPECT_EQ(other->Delete(), E_UNEXPECTED);
    other.reset();
    EXPECT_EQ(kept->Delete(), E_UNEXPECTED);
}

TEST(CommandBars, AButtonDeletedByItsOwnClickFinishesTheClick)
{
    const auto bars = MakeComObject<CommandBars>();
    ComPtr<ICommandBar> bar;
    bars->Add("Kelvara", true, bar.put());
    ComPtr<ICommandBarControls> controls;
    bar->get_Controls(controls.put());
    ComPtr<ICommandBarButton> button = AddControl(*controls, msoControlButton, "Off").As<ICommandBarButton>();
    int clicks = 0;
    std::uint32_t first = 0, second = 0;
    button->Advise(MakeComObject<DeletingSink>(&clicks).get(), &first);
    button->Advise(MakeComObject<DeletingSink>(&clicks).get(), &second);
    CommandBarButton* found = bars->FindButton("Off");
    ASSERT_NE(found, nullptr);
    button.reset();  // the host's collection holds the only reference now
    // The first receiver deletes the button; the second still runs and finds it deleted.
    EXPECT_EQ(found->Click(), E_UNEXPECTED);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(bars->FindButton("Off"), nullptr);
}

}  // namespace
}  // namespace kelvara::mailhost
