// The command bars of the host's windows, as data: bars hold buttons and pop-ups, pop-ups hold
// controls again. The add-in adds and sets them through the Office interfaces; the host prints
// them as a tree and clicks buttons found by caption or tag.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "olk/CallGuard.h"
#include "olk/ComObject.h"
#include "olk/Office.h"

namespace kelvara::mailhost {

class CommandBarControls;

// The properties every control has.
template <class Interface>
class CommandBarControlBase : public olk::ComObject<Interface> {
public:
    explicit CommandBarControlBase(int type) : type_(type) {}

    olk::HRESULT get_Type(int* type) override { return Get(type_, type); }
    olk::HRESULT get_Caption(std::string* caption) override { return Get(caption_, caption); }
    olk::HRESULT put_Caption(const std::string& caption) override { return Put(caption_, caption); }
    olk::HRESULT get_Tag(std::string* tag) override { return Get(tag_, tag); }
    olk::HRESULT put_Tag(const std::string& tag) override { return Put(tag_, tag); }
    olk::HRESULT get_TooltipText(std::string* text) override { return Get(tooltip_, text); }
    olk::HRESULT put_TooltipText(const std::string& text) override { return Put(tooltip_, text); }
    olk::HRESULT get_DescriptionText(std::string* text) override { return Get(description_, text); }
    olk::HRESULT put_DescriptionText(const std::string& text) override { return Put(description_, text); }
    olk::HRESULT get_BeginGroup(bool* beginGroup) override { return Get(beginGroup_, beginGroup); }
    olk::HRESULT put_BeginGroup(bool beginGroup) override { return Put(beginGroup_, beginGroup); }
    olk::HRESULT get_Visible(bool* visible) override { return Get(visible_, visible); }
    olk::HRESULT put_Visible(bool visible) override { return Put(visible_, visible); }
    olk::HRESULT Delete() override;

    // The collection that holds the control; nullptr once it is deleted or the collection is gone.
    void SetParent(CommandBarControls* parent) { parent_ = parent; }

    int Type() const { return type_; }
    const std::string& Caption() const { return caption_; }
    const std::string& Tag() const { return tag_; }
    bool BeginGroup() const { return beginGroup_; }
    bool Visible() const { return visible_; }

protected:
    template <class T>
    static olk::HRESULT Get(const T& value, T* out)
    {
        return olk::CallGuarded([&] { return olk::ReturnValue(value, out); });
    }
    template <class T>
    static olk::HRESULT Put(T& value, const T& in)
    {
        return olk::CallGuarded([&] { value = in; });
    }
    // "\"caption\" tag=... tooltip=... [begin-group] [hidden]"
    std::string CommonText() const;

    int type_;
    CommandBarControls* parent_ = nullptr;
    std::string caption_, tag_, tooltip_, description_;
    bool beginGroup_ = false;
    bool visible_ = true;
};

class CommandBarButton : public CommandBarControlBase<olk::ICommandBarButton> {
public:
    CommandBarButton() : CommandBarControlBase(olk::msoControlButton) {}

    olk::HRESULT get_FaceId(int* faceId) override { return Get(faceId_, faceId); }
    olk::HRESULT put_FaceId(int faceId) override { return Put(faceId_, faceId); }
    olk::HRESULT get_Style(int* style) override { return Get(style_, style); }
    olk::HRESULT put_Style(int style) override { return Put(style_, style); }
    olk::HRESULT Advise(olk::ICommandBarButtonEvents* sink, std::uint32_t* cookie) override;
    olk::HRESULT Unadvise(std::uint32_t cookie) override;

    // Raises the click event to every receiver; the first failure of a receiver is answered, with
    // its text in error when the receiver broke the rule and threw.
    olk::HRESULT Click();
    std::string Describe() const;

private:
    int faceId_ = 0;
    int style_ = olk::msoButtonAutomatic;
    std::map<std::uint32_t, olk::ComPtr<olk::ICommandBarButtonEvents>> sinks_;
    std::uint32_t nextCookie_ = 1;
};

class CommandBarPopup : public CommandBarControlBase<olk::ICommandBarPopup> {
public:
    explicit CommandBarPopup(int type);
    olk::HRESULT get_Controls(olk::ICommandBarControls** controls) override;

    CommandBarControls& Controls() { return *controls_; }
    std::string Describe() const;

private:
    olk::ComPtr<CommandBarControls> controls_;
};

// The controls of a bar or a pop-up.
class CommandBarControls : public olk::ComObject<olk::ICommandBarControls> {
public:
    CommandBarControls() = default;
    ~CommandBarControls() override;

    olk::HRESULT get_Count(int* count) override;
    olk::HRESULT Item(int index, olk::ICommandBarControl** control) override;
    olk::HRESULT Add(int type, bool temporary, olk::ICommandBarControl** control) override;

    // The controls as a tree, each line indented by indent.
    void Print(std::string& out, const std::string& indent) const;
    // The first button, at any depth, whose caption (without its "&" marks) or tag is key.
    CommandBarButton* Find(const std::string& key);
    // Takes control out of the collection; false when it is not in it.
    bool Remove(const olk::ICommandBarControl* control);

    struct Entry {
        olk::ComPtr<CommandBarButton> button;
        olk::ComPtr<CommandBarPopup> popup;  // edits, drop-downs and combo boxes are kept as pop-ups without controls
    };
    const std::vector<Entry>& Entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
};

class CommandBars;

class CommandBar : public olk::ComObject<olk::ICommandBar> {
public:
    CommandBar(std::string name, CommandBars* owner);

    olk::HRESULT get_Name(std::string* name) override;
    olk::HRESULT get_Visible(bool* visible) override;
    olk::HRESULT put_Visible(bool visible) override;
    olk::HRESULT get_Controls(olk::ICommandBarControls** controls) override;
    olk::HRESULT Delete() override;

    const std::string& Name() const { return name_; }
    bool Visible() const { return visible_; }
    CommandBarControls& Controls() { return *controls_; }
    // The bars that hold this one; nullptr once it is deleted or they are gone.
    void SetOwner(CommandBars* owner) { owner_ = owner; }

private:
    std::string name_;
    CommandBars* owner_;
    bool visible_ = true;
    olk::ComPtr<CommandBarControls> controls_;
};

class CommandBars : public olk::ComObject<olk::ICommandBars> {
public:
    CommandBars() = default;
    ~CommandBars() override;

    olk::HRESULT get_Count(int* count) override;
    olk::HRESULT Item(int index, olk::ICommandBar** bar) override;
    olk::HRESULT Find(const std::string& name, olk::ICommandBar** bar) override;
    olk::HRESULT Add(const std::string& name, bool temporary, olk::ICommandBar** bar) override;

    // Every bar as a tree under a line naming the window kind.
    void Print(std::string& out, const std::string& window) const;
    CommandBarButton* FindButton(const std::string& key);
    // Takes bar out of the window's bars; false when it is not among them.
    bool Remove(const CommandBar* bar);
    const std::vector<olk::ComPtr<CommandBar>>& Bars() const { return bars_; }

private:
    std::vector<olk::ComPtr<CommandBar>> bars_;
};

}  // namespace kelvara::mailhost
