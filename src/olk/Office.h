// What Office offers every add-in and asks of it: the connection events, the ribbon (its customUI
// markup asked by ribbon id, its controls' actions) and command bars with their buttons and
// pop-ups. Counted objects come back through out parameters; collections count from 1.
#pragma once

#include <string>

#include "olk/Unknown.h"
#include "olk/Variant.h"

namespace kelvara::olk {

// ---- the add-in object -------------------------------------------------------------------------

enum ext_ConnectMode : int { ext_cm_AfterStartup = 0, ext_cm_Startup = 1 };
enum ext_DisconnectMode : int { ext_dm_HostShutdown = 0, ext_dm_UserClosed = 1 };

// The events of a host's life that the add-in object receives, in the order the host raises them:
// OnConnection, OnAddInsUpdate, OnStartupComplete ... OnBeginShutdown, OnDisconnection.
struct IDTExtensibility2 : IUnknown {
    using Base = IUnknown;
    static constexpr GUID Iid = MakeGuid("{157BECEB-C4C6-4B3F-9061-FE3A36CF6E56}");

    // application: the host's application object (IOutlookApplication for Outlook); addInInst:
    // the host's record of this add-in.
    virtual HRESULT OnConnection(IUnknown* application, int connectMode, IUnknown* addInInst) = 0;
    virtual HRESULT OnDisconnection(int removeMode) = 0;
    virtual HRESULT OnAddInsUpdate() = 0;
    virtual HRESULT OnStartupComplete() = 0;
    virtual HRESULT OnBeginShutdown() = 0;
};

// ---- ribbon ------------------------------------------------------------------------------------

// The ribbon control of an action: its id and tag from the markup, and the window it was used in.
struct IRibbonControl : IUnknown {
    using Base = IUnknown;
    static constexpr GUID Iid = MakeGuid("{748A9FA9-A2B8-4429-B359-E84F49EEF6F6}");

    virtual HRESULT get_Id(std::string* id) = 0;
    virtual HRESULT get_Tag(std::string* tag) = 0;
    // The explorer or inspector the control belongs to (an IOutlookWindow for Outlook).
    virtual HRESULT get_Context(IUnknown** context) = 0;
};

// Offered by an add-in object that has ribbon controls.
struct IRibbonExtensibility : IUnknown {
    using Base = IUnknown;
    static constexpr GUID Iid = MakeGuid("{E22771D0-4222-42AD-A1B9-548B02EF9058}");

    // The customUI markup for the ribbon ribbonId ("Microsoft.Outlook.Explorer" ...); an empty
    // text when the add-in has nothing for that ribbon.
    virtual HRESULT GetCustomUI(const std::string& ribbonId, std::string* customUI) = 0;
};

// The markup's callbacks (onAction="name", getVisible="name" ...), called by name. result
// receives what a get callback answers; an action leaves it empty.
struct IRibbonCallbacks : IUnknown {
    using Base = IUnknown;
    static constexpr GUID Iid = MakeGuid("{224B8F61-D9F0-4249-858A-8FEA829EC2A7}");

    // DISP_E_MEMBERNOTFOUND for a name the add-in does not know.
    virtual HRESULT Invoke(const std::string& callback, IRibbonControl* control, Variant* result) = 0;
};

// ---- command bars ------------------------------------------------------------------------------

enum MsoControlType : int {
    msoControlButton = 1,
    msoControlEdit = 2,
    msoControlDropdown = 3,
    msoControlComboBox = 4,
    msoControlPopup = 10,
};

enum MsoButtonStyle : int {
    msoButtonAutomatic = 0,
    msoButtonIcon = 1,
    msoButtonCaption = 2,
    msoButtonIconAndCaption = 3,
};

struct ICommandBar;
struct ICommandBarButton;
struct ICommandBarControls;

struct ICommandBarControl : IUnknown {
    using Base = IUnknown;
    static constexpr GUID Iid = MakeGuid("{B528EF22-324F-4C50-A4BE-96D5C631B4B7}");

    virtual HRESULT get_Type(int* type) = 0;  // MsoControlType
    virtual HRESULT get_Caption(std::string* caption) = 0;
    virtual HRESULT put_Caption(const std::string& caption) = 0;
    // The add-in's own text that names the control.
    virtual HRESULT get_Tag(std::string* tag) = 0;
    virtual HRESULT put_Tag(const std::string& tag) = 0;
    virtual HRESULT get_TooltipText(std::string* text) = 0;
    virtual HRESULT put_TooltipText(const std::string& text) = 0;
    virtual HRESULT get_DescriptionText(std::string* text) = 0;
    virtual HRESULT put_DescriptionText(const std::string& text) = 0;
    // A separator precedes the control.
    virtual HRESULT get_BeginGroup(bool* beginGroup) = 0;
    virtual HRESULT put_BeginGroup(bool beginGroup) = 0;
    virtual HRESULT get_Visible(bool* visible) = 0;
    virtual HRESULT put_Visible(bool visible) = 0;
    // Removes the control (with what a pop-up holds) from its bar or pop-up; the host drops its
    // click receivers. E_UNEXPECTED when it is no longer in one.
    virtual HRESULT Delete() = 0;
};

// Receives the clicks of a button.
struct ICommandBarButtonEvents : IUnknown {
    using Base = IUnknown;
    static constexpr GUID Iid = MakeGuid("{5580152E-0045-4F42-880C-A9BE0E3DA140}");

    // cancelDefault: set to skip the host's own action of the control.
    virtual HRESULT Click(ICommandBarButton* control, bool* cancelDefault) = 0;
};

struct ICommandBarButton : ICommandBarControl {
    using Base = ICommandBarControl;
    static constexpr GUID Iid = MakeGuid("{7E8C0509-E3AE-4019-B01A-FB2EC4C53118}");

    // The Office picture number; 0 for none.
    virtual HRESULT get_FaceId(int* faceId) = 0;
    virtual HRESULT put_FaceId(int faceId) = 0;
    virtual HRESULT get_Style(int* style) = 0;  // MsoButtonStyle
    virtual HRESULT put_Style(int style) = 0;
    // Adds a receiver of the button's clicks (held until Unadvise or the button goes); cookie
    // names it for Unadvise.
    virtual HRESULT Advise(ICommandBarButtonEvents* sink, std::uint32_t* cookie) = 0;
    virtual HRESULT Unadvise(std::uint32_t cookie) = 0;
};

struct ICommandBarPopup : ICommandBarControl {
    using Base = ICommandBarControl;
    static constexpr GUID Iid = MakeGuid("{10D2EE15-6082-47BE-8FF0-1A79DDDC5B24}");

    virtual HRESULT get_Controls(ICommandBarControls** controls) = 0;
};

struct ICommandBarControls : IUnknown {
    using Base = IUnknown;
    static constexpr GUID Iid = MakeGuid("{94FD2DFD-3DA9-44B8-B288-D81D998FFA0E}");

    virtual HRESULT get_Count(int* count) = 0;
    virtual HRESULT Item(int index, ICommandBarControl** control) = 0;
    // Appends a new control of type (MsoControlType): an ICommandBarButton for msoControlButton,
    // an ICommandBarPopup for msoControlPopup. temporary: not kept when the host ends.
    virtual HRESULT Add(int type, bool temporary, ICommandBarControl** control) = 0;
};

struct ICommandBar : IUnknown {
    using Base = IUnknown;
    static constexpr GUID Iid = MakeGuid("{76C99998-A00D-4E7B-B3BC-E4B75A6D80AD}");

    virtual HRESULT get_Name(std::string* name) = 0;
    virtual HRESULT get_Visible(bool* visible) = 0;
    virtual HRESULT put_Visible(bool visible) = 0;
    virtual HRESULT get_Controls(ICommandBarControls** controls) = 0;
    // Removes the bar, with its controls, from the window's bars. E_UNEXPECTED when it is no
    // longer among them.
    virtual HRESULT Delete() = 0;
};

struct ICommandBars : IUnknown {
    using Base = IUnknown;
    static constexpr GUID Iid = MakeGuid("{FC3EE06F-55EA-48AC-81D0-86C895946BB0}");

    virtual HRESULT get_Count(int* count) = 0;
    virtual HRESULT Item(int index, ICommandBar** bar) = 0;
    // The bar called name; E_INVALIDARG and none when there is no such bar.
    virtual HRESULT Find(const std::string& name, ICommandBar** bar) = 0;
    // A new visible bar called name.
    virtual HRESULT Add(const std::string& name, bool temporary, ICommandBar** bar) = 0;
};

}  // namespace kelvara::olk
