/*
 * Gives an add-in the objects it reaches from the application: windows, selection, open item,
 * namespace and new mail items. Most getters hand out an object that its parent keeps, while
 * GetNamespace and CreateItem make a new one for each call and pass its reference to the caller.
 */
#include "mailhost/OutlookWindows.h"

#include <charconv>

namespace kelvara::mailhost {

using namespace olk;

HRESULT Selection::get_Count(int* count)
{
    return ReturnValue(static_cast<int>(Items.size()), count);
}

HRESULT Selection::Item(int index, IOutlookItem** item)
{
    if (!item) return E_POINTER;
    *item = nullptr;
    // Indexes start at 1: with three items, 1 to 3 are valid, while 0 and 4 give DISP_E_BADINDEX
    // and a null item.
    if (index < 1 || index > static_cast<int>(Items.size())) return DISP_E_BADINDEX;
    return ReturnInterface<IOutlookItem>(Items[index - 1].get(), item);
}

Explorer::Explorer() : OutlookWindow("Inbox"), selection_(MakeComObject<Selection>()) {}

HRESULT Explorer::get_Selection(ISelection** selection)
{
    return ReturnInterface<ISelection>(selection_.get(), selection);
}

Inspector::Inspector(ComPtr<MailItem> item) : OutlookWindow("Message"), item_(std::move(item)) {}

HRESULT Inspector::get_CurrentItem(IOutlookItem** item)
{
    return ReturnInterface<IOutlookItem>(item_.get(), item);
}

Application::Application(std::string version, MailItem::Report report)
    : version_(std::move(version)), report_(std::move(report)), explorer_(MakeComObject<Explorer>())
{
}

HRESULT Application::get_Version(std::string* version)
{
    return CallGuarded([&] { return ReturnValue(version_, version); });
}

HRESULT Application::get_ActiveWindow(IOutlookWindow** window)
{
    // An open inspector comes before the explorer.
    if (inspector_) return ReturnInterface<IOutlookWindow>(inspector_.get(), window);
    return ReturnInterface<IOutlookWindow>(explorer_.get(), window);
}

HRESULT Application::get_ActiveExplorer(IExplorer** explorer)
{
    return ReturnInterface<IExplorer>(explorer_.get(), explorer);
}

HRESULT Application::get_ActiveInspector(IInspector** inspector)
{
    const HRESULT hr = ReturnInterface<IInspector>(inspector_.get(), inspector);
    // S_FALSE still passes SUCCEEDED, so a caller must check the pointer before using it; a real
    // failure code is passed on unchanged.
    return SUCCEEDED(hr) && !inspector_ ? S_FALSE : hr;
}

HRESULT Application::GetNamespace(const std::string& type, INameSpace** nameSpace)
{
    if (!nameSpace) return E_POINTER;
    *nameSpace = nullptr;
    if (type != "MAPI") return E_INVALIDARG;
    return CallGuarded([&] { *nameSpace = MakeComObject<NameSpace>().Detach(); });
}

HRESULT Application::CreateItem(int itemType, IOutlookItem** item)
{
    if (!item) return E_POINTER;
    *item = nullptr;
    if (itemType != olMailItem) return E_NOTIMPL;
    // Detach gives the reference to the caller; otherwise the temporary pointer would release the
    // new item at once. The item gets report_ so that its Save and Display reach the host's
    // output.
    return CallGuarded([&] { *item = MakeComObject<MailItem>(report_).Detach(); });
}

void Application::OpenInspector(ComPtr<MailItem> item)
{
    inspector_ = MakeComObject<Inspector>(std::move(item));
}

int Application::MajorVersion() const
{
    int major = 0;
    std::from_chars(version_.data(), version_.data() + version_.size(), major);
    return major;
}

}  // namespace kelvara::mailhost
