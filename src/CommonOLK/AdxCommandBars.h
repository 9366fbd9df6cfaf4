// Command-bar components of the add-in pack: a bar of the host's explorer or inspector windows
// (Outlook versions without ribbons) holding buttons, pop-ups, edits, drop-downs and combo boxes.
// The pack builds them in the host's windows through the Office interfaces and routes each
// button's clicks to its OnClick.
#pragma once

#include <QImage>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CommonOLK/AdxComponent.h"
#include "olk/ComPtr.h"
#include "olk/Office.h"

namespace kelvara {

enum TadxControlType { adxButton, adxEdit, adxDropdown, adxComboBox, adxPopup };
// The names as the code writes them ("adxPopup").
std::string ControlTypeName(TadxControlType type);

enum TadxMsoButtonStyle {
    adxMsoButtonAutomatic = 0,
    adxMsoButtonIcon = 1,
    adxMsoButtonCaption = 2,
    adxMsoButtonIconAndCaption = 3,
};

class TadxCommandBarControl;

// The controls of a bar or a pop-up, owned in order.
class TadxCommandBarControls {
public:
    explicit TadxCommandBarControls(TadxComponent& owner) : owner_(owner) {}

    // A new control of that type at the end.
    TadxCommandBarControl* Add(TadxControlType type);
    int Count() const { return static_cast<int>(controls_.size()); }
    TadxCommandBarControl& Items(int index) const { return *controls_.at(index); }
    TadxComponent& Owner() const { return owner_; }

    // Builds the controls in the host's collection.
    void Realize(olk::ICommandBarControls& hostControls);
    // Removes from the host what Realize built.
    void Unrealize() noexcept;

private:
    TadxComponent& owner_;
    std::vector<std::unique_ptr<TadxCommandBarControl>> controls_;
};

class TadxCommandBarControl : public TadxComponent {
public:
    explicit TadxCommandBarControl(TadxControlType type) : type_(type) {}

    TadxControlType ControlType() const { return type_; }
    std::string Caption;
    int Tag = 0;
    std::string OfficeTag;  // the host's tag text of the control
    std::string TooltipText;
    std::string DescriptionText;
    bool BeginGroup = false;
    bool Visible = true;

    // The controls of a pop-up, else nullptr.
    virtual TadxCommandBarControls* Controls() { return nullptr; }
    // Builds the control (and what it holds) in the host's collection.
    virtual void Realize(olk::ICommandBarControls& hostControls);
    // Removes the host's control that Realize built, if any (logged when the host refuses).
    virtual void Unrealize() noexcept;

protected:
    // Adds the host's control of this one's type with what every control has, kept for Unrealize.
    olk::ComPtr<olk::ICommandBarControl> AddHostControl(olk::ICommandBarControls& hostControls);

private:
    TadxControlType type_;
    olk::ComPtr<olk::ICommandBarControl> host_;
};

class TadxCommandBarButton : public TadxCommandBarControl {
public:
    TadxCommandBarButton() : TadxCommandBarControl(adxButton) {}

    TadxMsoButtonStyle Style = adxMsoButtonAutomatic;
    int FaceId = 0;
    QImage Glyph;
    TadxClickEvent OnClick;

    void Realize(olk::ICommandBarControls& hostControls) override;
    void Unrealize() noexcept override;
    // Runs OnClick (nothing when there is none).
    void Click();

private:
    // The host's click receivers hold it weakly: a click after the button is gone does nothing.
    std::shared_ptr<TadxCommandBarButton*> self_ = std::make_shared<TadxCommandBarButton*>(this);
    olk::ComPtr<olk::ICommandBarButton> hostButton_;  // while it has a click receiver there
    std::uint32_t cookie_ = 0;
};

class TadxCommandBarPopup : public TadxCommandBarControl {
public:
    TadxCommandBarPopup() : TadxCommandBarControl(adxPopup) {}

    TadxCommandBarControls* Controls() override { return &controls_; }
    void Realize(olk::ICommandBarControls& hostControls) override;
    void Unrealize() noexcept override;

private:
    TadxCommandBarControls controls_{*this};
};

enum TadxOlWindow { adxOlExplorer, adxOlInspector };

// A bar of the host's explorer (TadxOlExplorerCommandBar) or inspector (TadxOlInspectorCommandBar)
// windows.
class TadxCommandBar : public TadxComponent {
public:
    explicit TadxCommandBar(TadxOlWindow window) : window_(window) {}

    TadxOlWindow Window() const { return window_; }
    std::string CommandBarName;
    bool Visible = true;
    TadxCommandBarControls* Controls() { return &controls_; }

    // Builds the bar with its controls among a window's bars (the bar of that name when it exists).
    // A bar without controls is not built. Built again, it first removes what it built before.
    void Realize(olk::ICommandBars& hostBars);
    // Removes what Realize built from the host: its controls, and the bar when Realize added it.
    // The add-in does this when it is switched off, so that a later connection builds the bar anew
    // instead of beside controls whose add-in is gone.
    void Unrealize() noexcept;

private:
    TadxOlWindow window_;
    TadxCommandBarControls controls_{*this};
    olk::ComPtr<olk::ICommandBar> hostBar_;
    bool addedBar_ = false;
};

class TadxOlExplorerCommandBar : public TadxCommandBar {
public:
    TadxOlExplorerCommandBar() : TadxCommandBar(adxOlExplorer) {}
};

class TadxOlInspectorCommandBar : public TadxCommandBar {
public:
    TadxOlInspectorCommandBar() : TadxCommandBar(adxOlInspector) {}

    // The bar is also shown in inspectors that have a ribbon.
    bool UseForRibbon = false;
};

}  // namespace kelvara
