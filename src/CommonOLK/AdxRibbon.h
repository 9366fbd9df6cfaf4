// Ribbon components of the add-in pack: tabs holding groups, groups and menus holding buttons,
// edit boxes, drop-downs, combo boxes and menus, and context menus of the host's own. The pack
// writes them as the host's customUI markup (namespace of 2009/07) and finds a clicked control by
// its Id.
#pragma once

#include <QImage>

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "CommonOLK/AdxComponent.h"

namespace kelvara {

class XmlNode;

// The host's ribbons a tab or context menu belongs to.
enum TadxRibbon {
    msrOutlookMailRead,
    msrOutlookMailCompose,
    msrOutlookReport,
    msrOutlookAppointment,
    msrOutlookContact,
    msrOutlookDistributionList,
    msrOutlookPostCompose,
    msrOutlookPostRead,
    msrOutlookResend,
    msrOutlookExplorer,
};
using TadxRibbons = std::set<TadxRibbon>;

// The ribbon id the host asks with ("Microsoft.Outlook.Explorer" for msrOutlookExplorer).
std::string_view RibbonIdOf(TadxRibbon ribbon);

enum TadxRibbonControlSize { csRegular, csLarge };

class TadxRibbonControl;

// What every ribbon component has: its markup id and its visible text.
class TadxRibbonComponent : public TadxComponent {
public:
    std::string Id;
    std::string Caption;
    bool Visible = true;

    // The Id of the markup: an Id of "GENERATE_IT" gives "adx_" and the component's name.
    std::string MarkupId() const;
};

// The controls of a group, a menu, a tab (its groups) or a context menu, owned in order.
class TadxRibbonControls {
public:
    explicit TadxRibbonControls(TadxRibbonComponent& owner) : owner_(owner) {}

    template <class Control>
    Control* Add()
    {
        auto control = std::make_unique<Control>();
        Control* added = control.get();
        controls_.push_back(std::move(control));
        return added;
    }
    int Count() const { return static_cast<int>(controls_.size()); }
    TadxRibbonControl& Items(int index) const { return *controls_.at(index); }
    TadxRibbonComponent& Owner() const { return owner_; }

    // The control of that id at any depth, or nullptr.
    TadxRibbonControl* Find(std::string_view id) const;
    void WriteXml(XmlNode parent, bool inMenu) const;

private:
    TadxRibbonComponent& owner_;
    std::vector<std::unique_ptr<TadxRibbonControl>> controls_;
};

class TadxRibbonControl : public TadxRibbonComponent {
public:
    int Tag = 0;
    std::string ScreenTip;
    std::string SuperTip;
    std::string Description;

    // The control's element in the markup; inMenu: it sits in a menu (no size there).
    virtual void WriteXml(XmlNode parent, bool inMenu) const;
    // The controls it holds, or nullptr.
    virtual TadxRibbonControls* Controls() { return nullptr; }
    // Runs the control's action; false when it has none.
    virtual bool Click(olk::IRibbonControl* ribbonControl);

protected:
    virtual const char* ElementName() const = 0;
    // The attributes of the element beyond id, label, tag, tips and visibility.
    virtual void WriteAttributes(XmlNode& element, bool inMenu) const;
};

// A control with a picture: a Glyph of its own, else the host's image named ImageMso.
class TadxRibbonPictureControl : public TadxRibbonControl {
public:
    TadxRibbonControlSize Size = csRegular;
    std::string ImageMso;
    QImage Glyph;

protected:
    void WriteAttributes(XmlNode& element, bool inMenu) const override;
};

class TadxRibbonButton : public TadxRibbonPictureControl {
public:
    TadxClickEvent OnClick;
    bool Click(olk::IRibbonControl* ribbonControl) override;

protected:
    const char* ElementName() const override { return "button"; }
    void WriteAttributes(XmlNode& element, bool inMenu) const override;
};

class TadxRibbonEditBox : public TadxRibbonControl {
protected:
    const char* ElementName() const override { return "editBox"; }
};

class TadxRibbonDropDown : public TadxRibbonControl {
protected:
    const char* ElementName() const override { return "dropDown"; }
};

class TadxRibbonComboBox : public TadxRibbonControl {
protected:
    const char* ElementName() const override { return "comboBox"; }
};

class TadxRibbonMenu : public TadxRibbonPictureControl {
public:
    TadxRibbonControls* Controls() override { return &controls_; }
    void WriteXml(XmlNode parent, bool inMenu) const override;

protected:
    const char* ElementName() const override { return "menu"; }

private:
    TadxRibbonControls controls_{*this};
};

class TadxRibbonGroup : public TadxRibbonControl {
public:
    bool AutoScale = false;
    TadxRibbonControls* Controls() override { return &controls_; }
    void WriteXml(XmlNode parent, bool inMenu) const override;

protected:
    const char* ElementName() const override { return "group"; }

private:
    TadxRibbonControls controls_{*this};
};

// A tab of the host's ribbons; its controls are its groups.
class TadxRibbonTab : public TadxRibbonControl {
public:
    TadxRibbons Ribbons;
    TadxRibbonControls* Controls() override { return &controls_; }
    void WriteXml(XmlNode parent, bool inMenu) const override;

protected:
    const char* ElementName() const override { return "tab"; }

private:
    TadxRibbonControls controls_{*this};
};

// Controls added to context menus of the host's own, named by ContextMenuNames
// ("ContextMenuMailItem" ...).
class TadxRibbonContextMenu : public TadxRibbonComponent {
public:
    TadxRibbons Ribbons;
    std::vector<std::string> ContextMenuNames;
    TadxRibbonControls* Controls() { return &controls_; }
    void WriteXml(XmlNode contextMenus) const;

private:
    TadxRibbonControls controls_{*this};
};

}  // namespace kelvara
