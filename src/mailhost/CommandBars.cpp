/*
 * Keeps command bars in memory, so that an add-in can build them through COM interfaces and the
 * host can print them and find their buttons. CommandBars holds the bars, a bar and a popup each
 * have a CommandBarControls, and that collection holds buttons and further popups, so printing and
 * searching recurse. A child knows its owner, which Delete asks to remove it; that link is cleared
 * when the child is removed or the owner is destroyed. Positions passed to Item count from one.
 */
#include "mailhost/CommandBars.h"

#include <algorithm>

namespace kelvara::mailhost {

using namespace olk;

namespace {

// Drops the single ampersands that mark access keys and turns a doubled one into a literal
// ampersand: "&Send && Close" becomes "Send & Close". An ampersand at the very end has nothing to
// mark and is kept.
std::string WithoutAccelerators(const std::string& caption)
{
    std::string text;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size() && caption[i + 1] != '&') continue;
        text += caption[i];
        if (caption[i] == '&') ++i;
    }
    return text;
}

}  // namespace

template <class Interface>
std::string CommandBarControlBase<Interface>::CommonText() const
{
    std::string text = "\"" + caption_ + "\"";
    if (!tag_.empty()) text += " tag=" + tag_;
    // A tooltip that merely repeats the caption is left out.
    if (!tooltip_.empty() && tooltip_ != caption_) text += " tooltip=\"" + tooltip_ + "\"";
    if (beginGroup_) text += " begin-group";
    if (!visible_) text += " hidden";
    return text;
}

template <class Interface>
HRESULT CommandBarControlBase<Interface>::Delete()
{
    // Fails for a control that is in no collection. Remove may release the last reference to this
    // object, so no member is touched after it.
    return parent_ && parent_->Remove(this) ? S_OK : E_UNEXPECTED;
}

// The member templates are defined in this source file, so they are instantiated here for the two
// interfaces in use; another interface needs its own line.
template class CommandBarControlBase<ICommandBarButton>;
template class CommandBarControlBase<ICommandBarPopup>;

HRESULT CommandBarButton::Advise(ICommandBarButtonEvents* sink, std::uint32_t* cookie)
{
    if (!sink || !cookie) return E_POINTER;
    return CallGuarded([&] {
        *cookie = nextCookie_++;
        sinks_[*cookie] = ComPtr<ICommandBarButtonEvents>(sink);
    });
}

HRESULT CommandBarButton::Unadvise(std::uint32_t cookie)
{
    // erase returns the number of entries removed, so an unknown or already used cookie gives
    // E_INVALIDARG.
    return sinks_.erase(cookie) ? S_OK : E_INVALIDARG;
}

HRESULT CommandBarButton::Click()
{
    // A receiver may unadvise, or delete the button, while it runs: call a copy, and keep the
    // button until the last has run.
    const ComPtr<CommandBarButton> self(this);
    const auto sinks = sinks_;
    HRESULT result = S_OK;
    // Because the copy is walked, a sink unadvised by an earlier one during this click is still
    // called, and one advised meanwhile waits for the next click.
    for (const auto& [cookie, sink] : sinks) {
        bool cancelDefault = false;
        const HRESULT hr = sink->Click(this, &cancelDefault);
        // A failing sink does not stop the others, and the first failure is what the caller gets:
        // results S_OK, E_FAIL, E_POINTER answer E_FAIL. The cancelDefault flag starts false for
        // each sink and is not passed on.
        if (FAILED(hr) && SUCCEEDED(result)) result = hr;
    }
    return result;
}

std::string CommandBarButton::Describe() const
{
    std::string text = "button " + CommonText();
    if (faceId_) text += " face=" + std::to_string(faceId_);
    text += " style=" + std::to_string(style_);
    return text;
}

CommandBarPopup::CommandBarPopup(int type) : CommandBarControlBase(type), controls_(MakeComObject<CommandBarControls>()) {}

HRESULT CommandBarPopup::get_Controls(ICommandBarControls** controls)
{
    return ReturnInterface<ICommandBarControls>(controls_.get(), controls);
}

// The default case stands for msoControlComboBox, the one type left among those that
// CommandBarControls::Add passes to a popup.
std::string CommandBarPopup::Describe() const
{
    switch (type_) {
    case msoControlPopup: return "popup " + CommonText();
    case msoControlEdit: return "edit " + CommonText();
    case msoControlDropdown: return "dropdown " + CommonText();
    default: return "combobox " + CommonText();
    }
}

CommandBarControls::~CommandBarControls()
{
    // A control the add-in still holds outlives its collection: it is in none now.
    for (Entry& entry : entries_) {
        // An entry holds either a button or a popup, as Add fills it; the other methods rely on
        // this when they take a missing button to mean a popup.
        if (entry.button) entry.button->SetParent(nullptr);
        else entry.popup->SetParent(nullptr);
    }
}

HRESULT CommandBarControls::get_Count(int* count)
{
    if (!count) return E_POINTER;
    *count = static_cast<int>(entries_.size());
    return S_OK;
}

HRESULT CommandBarControls::Item(int index, ICommandBarControl** control)
{
    if (!control) return E_POINTER;
    *control = nullptr;
    // With three entries, 1 to 3 are valid, while 0 and 4 give DISP_E_BADINDEX. The vector itself
    // counts from zero, hence the subtraction below.
    if (index < 1 || index > static_cast<int>(entries_.size())) return DISP_E_BADINDEX;
    const Entry& entry = entries_[index - 1];
    if (entry.button) return ReturnInterface<ICommandBarControl>(entry.button.get(), control);
    return ReturnInterface<ICommandBarControl>(entry.popup.get(), control);
}

HRESULT CommandBarControls::Add(int type, bool, ICommandBarControl** control)
{
    if (!control) return E_POINTER;
    *control = nullptr;
    if (type != msoControlButton && type != msoControlPopup && type != msoControlEdit && type != msoControlDropdown &&
        type != msoControlComboBox) {
        return E_INVALIDARG;
    }
    return CallGuarded([&] {
        Entry entry;
        if (type == msoControlButton) {
            entry.button = MakeComObject<CommandBarButton>();
            entry.button->SetParent(this);
        } else {
            // Edit fields, dropdowns and combo boxes are popup objects too, told apart by their
            // type, so they also have a collection of controls.
            entry.popup = MakeComObject<CommandBarPopup>(type);
            entry.popup->SetParent(this);
        }
        entries_.push_back(entry);
        // The new size is the one-based position of the entry just appended.
        return Item(static_cast<int>(entries_.size()), control);
    });
}

void CommandBarControls::Print(std::string& out, const std::string& indent) const
{
    for (const Entry& entry : entries_) {
        if (entry.button) {
            out += indent + entry.button->Describe() + "\n";
        } else {
            out += indent + entry.popup->Describe() + "\n";
            // Nested controls are indented two blanks deeper than the popup that holds them.
            entry.popup->Controls().Print(out, indent + "  ");
        }
    }
}

// Searches depth first and returns the first button whose caption without access keys, or whose
// tag, equals key exactly. A popup is searched but its own caption and tag are not compared. The
// pointer carries no reference of its own, so a caller that keeps it must take one.
CommandBarButton* CommandBarControls::Find(const std::string& key)
{
    for (Entry& entry : entries_) {
        if (entry.button) {
            if (WithoutAccelerators(entry.button->Caption()) == key || entry.button->Tag() == key) return entry.button.get();
        } else if (CommandBarButton* found = entry.popup->Controls().Find(key)) {
            return found;
        }
    }
    return nullptr;
}

bool CommandBarControls::Remove(const ICommandBarControl* control)
{
    // Both kinds are compared as ICommandBarControl pointers, the type the caller passes, since
    // button and popup are different classes.
    const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) {
        return entry.button ? static_cast<const ICommandBarControl*>(entry.button.get()) == control
                            : static_cast<const ICommandBarControl*>(entry.popup.get()) == control;
    });
    if (found == entries_.end()) return false;
    // Released outside the collection's vector: the control's last reference may go here.
    const Entry removed = *found;
    entries_.erase(found);
    if (removed.button) removed.button->SetParent(nullptr);
    else removed.popup->SetParent(nullptr);
    return true;
}

CommandBar::CommandBar(std::string name, CommandBars* owner)
    : name_(std::move(name)), owner_(owner), controls_(MakeComObject<CommandBarControls>())
{
}

HRESULT CommandBar::get_Name(std::string* name)
{
    if (!name) return E_POINTER;
    return CallGuarded([&] { *name = name_; });
}

HRESULT CommandBar::get_Visible(bool* visible)
{
    if (!visible) return E_POINTER;
    *visible = visible_;
    return S_OK;
}

HRESULT CommandBar::put_Visible(bool visible)
{
    visible_ = visible;
    return S_OK;
}

HRESULT CommandBar::get_Controls(ICommandBarControls** controls)
{
    return ReturnInterface<ICommandBarControls>(controls_.get(), controls);
}

HRESULT CommandBar::Delete()
{
    // Fails once the bar has been removed or its owner has been destroyed, as both clear owner_.
    return owner_ && owner_->Remove(this) ? S_OK : E_UNEXPECTED;
}

CommandBars::~CommandBars()
{
    // An add-in may still hold a bar after the collection has gone; without this its Delete would
    // call into a destroyed owner.
    for (const auto& bar : bars_) bar->SetOwner(nullptr);
}

HRESULT CommandBars::get_Count(int* count)
{
    if (!count) return E_POINTER;
    *count = static_cast<int>(bars_.size());
    return S_OK;
}

HRESULT CommandBars::Item(int index, ICommandBar** bar)
{
    if (!bar) return E_POINTER;
    *bar = nullptr;
    if (index < 1 || index > static_cast<int>(bars_.size())) return DISP_E_BADINDEX;
    return ReturnInterface<ICommandBar>(bars_[index - 1].get(), bar);
}

HRESULT CommandBars::Find(const std::string& name, ICommandBar** bar)
{
    if (!bar) return E_POINTER;
    *bar = nullptr;
    // Names are compared exactly, including case. Add accepts a name already in use, and then the
    // earliest bar of that name is found.
    const auto found = std::find_if(bars_.begin(), bars_.end(), [&](const auto& b) { return b->Name() == name; });
    if (found == bars_.end()) return E_INVALIDARG;
    return ReturnInterface<ICommandBar>(found->get(), bar);
}

HRESULT CommandBars::Add(const std::string& name, bool, ICommandBar** bar)
{
    if (!bar) return E_POINTER;
    *bar = nullptr;
    return CallGuarded([&] {
        bars_.push_back(MakeComObject<CommandBar>(name, this));
        return ReturnInterface<ICommandBar>(bars_.back().get(), bar);
    });
}

void CommandBars::Print(std::string& out, const std::string& window) const
{
    for (const auto& bar : bars_) {
        out += window + " bar \"" + bar->Name() + "\"" + (bar->Visible() ? "" : " hidden") + "\n";
        bar->Controls().Print(out, "  ");
    }
}

bool CommandBars::Remove(const CommandBar* bar)
{
    const auto found = std::find_if(bars_.begin(), bars_.end(), [&](const auto& b) { return b.get() == bar; });
    if (found == bars_.end()) return false;
    // This reference keeps the bar alive past the erase, so that its owner can still be cleared.
    const ComPtr<CommandBar> removed = *found;
    bars_.erase(found);
    removed->SetOwner(nullptr);
    return true;
}

CommandBarButton* CommandBars::FindButton(const std::string& key)
{
    // Bars are searched in the order they were added, hidden ones included.
    for (const auto& bar : bars_) {
        if (CommandBarButton* found = bar->Controls().Find(key)) return found;
    }
    return nullptr;
}

}  // namespace kelvara::mailhost
