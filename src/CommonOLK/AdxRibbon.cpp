/*
 * Writes the ribbon components as the host's customUI markup and finds a control again by the id
 * written there. WriteXml walks down from a tab or context menu through the nested controls,
 * handing on inMenu, which decides the attributes a picture control or button gets. Find compares
 * the same MarkupId that WriteXml writes, so both must keep using it for a click to reach its
 * control.
 */
#include "CommonOLK/AdxRibbon.h"

#include "CommonUtils/persistence/XmlDocument.h"

namespace kelvara {

namespace {

const char* BoolText(bool value)
{
    return value ? "true" : "false";
}

// The callback names of the markup; the pack's module answers them (AdxCOMAddInModule).
constexpr char kOnAction[] = "adxOnAction";

}  // namespace

std::string_view RibbonIdOf(TadxRibbon ribbon)
{
    switch (ribbon) {
    case msrOutlookMailRead: return "Microsoft.Outlook.Mail.Read";
    case msrOutlookMailCompose: return "Microsoft.Outlook.Mail.Compose";
    case msrOutlookReport: return "Microsoft.Outlook.Report";
    case msrOutlookAppointment: return "Microsoft.Outlook.Appointment";
    case msrOutlookContact: return "Microsoft.Outlook.Contact";
    case msrOutlookDistributionList: return "Microsoft.Outlook.DistributionList";
    case msrOutlookPostCompose: return "Microsoft.Outlook.Post.Compose";
    case msrOutlookPostRead: return "Microsoft.Outlook.Post.Read";
    case msrOutlookResend: return "Microsoft.Outlook.Resend";
    case msrOutlookExplorer: return "Microsoft.Outlook.Explorer";
    }
    return {};
}

std::string TadxRibbonComponent::MarkupId() const
{
    // With the Name "rbExplorer" the generated id is "adx_rbExplorer". A component without a name
    // would get the bare "adx_", so it needs an Id of its own.
    return Id == "GENERATE_IT" ? "adx_" + Name : Id;
}

TadxRibbonControl* TadxRibbonControls::Find(std::string_view id) const
{
    // Depth first, in order of adding: the first match wins, so a later control with the same id
    // is not reached. The owner of the list is not compared.
    for (const auto& control : controls_) {
        if (control->MarkupId() == id) return control.get();
        if (TadxRibbonControls* inner = control->Controls()) {
            if (TadxRibbonControl* found = inner->Find(id)) return found;
        }
    }
    return nullptr;
}

void TadxRibbonControls::WriteXml(XmlNode parent, bool inMenu) const
{
    for (const auto& control : controls_) control->WriteXml(parent, inMenu);
}

void TadxRibbonControl::WriteXml(XmlNode parent, bool inMenu) const
{
    XmlNode element = parent.AppendChild(ElementName());
    element.SetAttribute("id", MarkupId());
    element.SetAttribute("label", Caption);
    element.SetAttribute("tag", std::to_string(Tag));
    if (!ScreenTip.empty()) element.SetAttribute("screentip", ScreenTip);
    if (!SuperTip.empty()) element.SetAttribute("supertip", SuperTip);
    WriteAttributes(element, inMenu);
    // Written only for a hidden control, since the host shows an element that lacks the attribute.
    if (!Visible) element.SetAttribute("visible", "false");
}

void TadxRibbonControl::WriteAttributes(XmlNode&, bool) const {}

bool TadxRibbonControl::Click(olk::IRibbonControl*)
{
    return false;
}

void TadxRibbonPictureControl::WriteAttributes(XmlNode& element, bool inMenu) const
{
    if (!inMenu) element.SetAttribute("size", Size == csLarge ? "large" : "normal");
    // At most one picture source is written, and a Glyph wins over ImageMso. getImage names a
    // callback, so the picture itself is not in the markup.
    if (!Glyph.isNull()) element.SetAttribute("getImage", "adxGetImage");
    else if (!ImageMso.empty()) element.SetAttribute("imageMso", ImageMso);
}

void TadxRibbonButton::WriteAttributes(XmlNode& element, bool inMenu) const
{
    TadxRibbonPictureControl::WriteAttributes(element, inMenu);
    if (!Description.empty() && inMenu) element.SetAttribute("description", Description);
    // Written even when OnClick is empty; Click then answers false.
    element.SetAttribute("onAction", kOnAction);
}

bool TadxRibbonButton::Click(olk::IRibbonControl* ribbonControl)
{
    if (!OnClick) return false;
    OnClick(this, ribbonControl);
    return true;
}

void TadxRibbonMenu::WriteXml(XmlNode parent, bool inMenu) const
{
    TadxRibbonControl::WriteXml(parent, inMenu);
    // LastChild is the menu element that the call above has just appended, so nothing may be
    // appended to parent in between. The inner controls count as in a menu even when this menu
    // sits directly in a group.
    controls_.WriteXml(parent.LastChild(), true);
}

void TadxRibbonGroup::WriteXml(XmlNode parent, bool) const
{
    // The base's WriteXml is not used here, so a group's Tag and tips do not reach the markup.
    XmlNode group = parent.AppendChild("group");
    group.SetAttribute("id", MarkupId());
    group.SetAttribute("label", Caption);
    group.SetAttribute("autoScale", BoolText(AutoScale));
    if (!Visible) group.SetAttribute("visible", "false");
    controls_.WriteXml(group, false);
}

void TadxRibbonTab::WriteXml(XmlNode parent, bool) const
{
    XmlNode tab = parent.AppendChild("tab");
    tab.SetAttribute("id", MarkupId());
    tab.SetAttribute("label", Caption);
    if (!Visible) tab.SetAttribute("visible", "false");
    controls_.WriteXml(tab, false);
}

void TadxRibbonContextMenu::WriteXml(XmlNode contextMenus) const
{
    // The whole list of controls is written under each named menu, so two names give two
    // contextMenu elements and no names give none. The component's own Caption and Visible are not
    // written.
    for (const std::string& name : ContextMenuNames) {
        XmlNode menu = contextMenus.AppendChild("contextMenu");
        menu.SetAttribute("idMso", name);
        controls_.WriteXml(menu, true);
    }
}

}  // namespace kelvara
