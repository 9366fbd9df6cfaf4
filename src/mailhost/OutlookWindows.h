// The host's windows and the application object the add-in receives: one explorer with the
// selected messages, an inspector when one message is open, the namespace and new mail items.
#pragma once

#include <string>
#include <vector>

#include "mailhost/CommandBars.h"
#include "mailhost/MailItem.h"
#include "olk/Outlook.h"

namespace kelvara::mailhost {

class Selection : public olk::ComObject<olk::ISelection> {
public:
    olk::HRESULT get_Count(int* count) override;
    olk::HRESULT Item(int index, olk::IOutlookItem** item) override;

    std::vector<olk::ComPtr<MailItem>> Items;
};

template <class Interface>
class OutlookWindow : public olk::ComObject<Interface> {
public:
    explicit OutlookWindow(std::string caption) : caption_(std::move(caption)), bars_(olk::MakeComObject<CommandBars>()) {}

    olk::HRESULT get_Caption(std::string* caption) override
    {
        return olk::CallGuarded([&] { return olk::ReturnValue(caption_, caption); });
    }
    olk::HRESULT get_CommandBars(olk::ICommandBars** commandBars) override
    {
        return olk::ReturnInterface<olk::ICommandBars>(bars_.get(), commandBars);
    }

    CommandBars& Bars() { return *bars_; }

private:
    std::string caption_;
    olk::ComPtr<CommandBars> bars_;
};

class Explorer : public OutlookWindow<olk::IExplorer> {
public:
    Explorer();
    olk::HRESULT get_Selection(olk::ISelection** selection) override;

    Selection& Selected() { return *selection_; }

private:
    olk::ComPtr<Selection> selection_;
};

class Inspector : public OutlookWindow<olk::IInspector> {
public:
    explicit Inspector(olk::ComPtr<MailItem> item);
    olk::HRESULT get_CurrentItem(olk::IOutlookItem** item) override;

private:
    olk::ComPtr<MailItem> item_;
};

class NameSpace : public olk::ComObject<olk::INameSpace> {
public:
    olk::HRESULT Logon() override { return olk::S_OK; }
};

class Application : public olk::ComObject<olk::IOutlookApplication> {
public:
    Application(std::string version, MailItem::Report report);

    olk::HRESULT get_Version(std::string* version) override;
    olk::HRESULT get_ActiveWindow(olk::IOutlookWindow** window) override;
    olk::HRESULT get_ActiveExplorer(olk::IExplorer** explorer) override;
    olk::HRESULT get_ActiveInspector(olk::IInspector** inspector) override;
    olk::HRESULT GetNamespace(const std::string& type, olk::INameSpace** nameSpace) override;
    olk::HRESULT CreateItem(int itemType, olk::IOutlookItem** item) override;

    const std::string& Version() const { return version_; }
    Explorer& ActiveExplorer() { return *explorer_; }
    // The open inspector, or nullptr. Opening one makes it the active window.
    Inspector* ActiveInspector() { return inspector_.get(); }
    void OpenInspector(olk::ComPtr<MailItem> item);
    // The major version: the number before the first "." (0 when there is none).
    int MajorVersion() const;

private:
    std::string version_;
    MailItem::Report report_;
    olk::ComPtr<Explorer> explorer_;
    olk::ComPtr<Inspector> inspector_;
};

}  // namespace kelvara::mailhost
