// Outlook's object model as the add-in and the support e-mail use it, and as the mail host (or an
// automation stand-in) serves it. Properties are get_/put_ pairs; counted objects are returned
// through out parameters that the caller releases (ComPtr::put()); collections count from 1.
#pragma once

#include <string>

#include "olk/Unknown.h"

namespace kelvara::olk {

struct ICommandBars;
struct IExplorer;
struct IInspector;
struct INameSpace;

// Item classes (an item's Class).
enum OlObjectClass : int {
    olMail = 43,
    olReport = 46,
    olRemote = 47,
    olMeetingRequest = 53,
};

// Item types of CreateItem.
enum OlItemType : int { olMailItem = 0 };

// Any Outlook item: its class and its MAPI object (which offers IMAPIProp).
struct IOutlookItem : IUnknown {
    using Base = IUnknown;
    static constexpr GUID Iid = MakeGuid("{DA0B886C-C512-458F-AC2A-08E5C3C567CC}");

    virtual HRESULT get_Class(int* itemClass) = 0;
    virtual HRESULT get_MAPIObject(IUnknown** mapiObject) = 0;
};

struct IRecipients : IUnknown {
    using Base = IUnknown;
    static constexpr GUID Iid = MakeGuid("{B6D20E4C-57D1-42CB-8AC5-A4CA60A472C2}");

    virtual HRESULT get_Count(int* count) = 0;
    virtual HRESULT Item(int index, std::string* address) = 0;
    virtual HRESULT Add(const std::string& address) = 0;
};

struct IAttachments : IUnknown {
    using Base = IUnknown;
    static constexpr GUID Iid = MakeGuid("{34693CC2-5954-4DBE-9743-BFFAC9526B0B}");

    virtual HRESULT get_Count(int* count) = 0;
    // The full path of attachment index.
    virtual HRESULT Item(int index, std::string* path) = 0;
    // Attaches a copy of the file at path (type, position and display name left to the item).
    virtual HRESULT Add(const std::string& path) = 0;
};

struct IMailItem : IOutlookItem {
    using Base = IOutlookItem;
    static constexpr GUID Iid = MakeGuid("{30BF4768-200A-43DE-AEDB-3E5071B5CC96}");

    virtual HRESULT get_Subject(std::string* subject) = 0;
    virtual HRESULT put_Subject(const std::string& subject) = 0;
    virtual HRESULT get_Body(std::string* body) = 0;
    virtual HRESULT put_Body(const std::string& body) = 0;
    virtual HRESULT get_Recipients(IRecipients** recipients) = 0;
    virtual HRESULT get_Attachments(IAttachments** attachments) = 0;
    // Stores the item (a new one goes to the drafts).
    virtual HRESULT Save() = 0;
    // Shows the item in a window; without modal it returns at once.
    virtual HRESULT Display(bool modal) = 0;
};

// The items selected in an explorer.
struct ISelection : IUnknown {
    using Base = IUnknown;
    static constexpr GUID Iid = MakeGuid("{BBBE8D7B-CBF3-4529-8201-3433EDF692F3}");

    virtual HRESULT get_Count(int* count) = 0;
    // Item index (1 to Count); DISP_E_BADINDEX outside.
    virtual HRESULT Item(int index, IOutlookItem** item) = 0;
};

// A window of Outlook: an explorer (a folder's list) or an inspector (one item). What a window
// is shows by the interfaces it offers.
struct IOutlookWindow : IUnknown {
    using Base = IUnknown;
    static constexpr GUID Iid = MakeGuid("{A8A39BDE-D8D3-4683-8A81-5CFD9B859505}");

    virtual HRESULT get_Caption(std::string* caption) = 0;
    // The window's command bars (Outlook versions before the ribbon, and the add-in's own bars).
    virtual HRESULT get_CommandBars(ICommandBars** commandBars) = 0;
};

struct IExplorer : IOutlookWindow {
    using Base = IOutlookWindow;
    static constexpr GUID Iid = MakeGuid("{138A4AAC-B3B1-457A-8D1B-6EEE0523F6FC}");

    virtual HRESULT get_Selection(ISelection** selection) = 0;
};

struct IInspector : IOutlookWindow {
    using Base = IOutlookWindow;
    static constexpr GUID Iid = MakeGuid("{0A30B665-D618-458D-B611-03A641FC977A}");

    virtual HRESULT get_CurrentItem(IOutlookItem** item) = 0;
};

struct INameSpace : IUnknown {
    using Base = IUnknown;
    static constexpr GUID Iid = MakeGuid("{9D18C602-F4E0-4BE9-9F45-924A7AFA21A4}");

    // Logs on to the current profile.
    virtual HRESULT Logon() = 0;
};

// The application object: handed to an add-in at connection, and created by name
// ("Outlook.Application") for automation.
struct IOutlookApplication : IUnknown {
    using Base = IUnknown;
    static constexpr GUID Iid = MakeGuid("{BE0D793C-BD05-4653-8CB9-6F037C557F52}");

    // "16.0.0.0": the major version before the first ".".
    virtual HRESULT get_Version(std::string* version) = 0;
    // The window in front: an IExplorer or an IInspector; S_FALSE and none when there is none.
    virtual HRESULT get_ActiveWindow(IOutlookWindow** window) = 0;
    virtual HRESULT get_ActiveExplorer(IExplorer** explorer) = 0;
    // S_FALSE and none when no item window is open.
    virtual HRESULT get_ActiveInspector(IInspector** inspector) = 0;
    // type is "MAPI".
    virtual HRESULT GetNamespace(const std::string& type, INameSpace** nameSpace) = 0;
    // A new item of itemType (olMailItem gives an IMailItem).
    virtual HRESULT CreateItem(int itemType, IOutlookItem** item) = 0;
};

}  // namespace kelvara::olk
