#include "Common/KeptElements.h"

#include <filesystem>

#include "platform/Encoding.h"
#include "platform/FileLock.h"
#include "platform/FileStream.h"
#include "platform/NamedMutex.h"

namespace kelvara {

bool TKeptElements::Keep(XmlNode element)
{
    const std::string name = element.Name();
    if (!keeps_(name)) return false;
    std::erase_if(elements_, [&](const Element& e) { return e.name == name; });
    elements_.push_back(Copy(element));
    return true;
}

void TKeptElements::TakeFrom(XmlNode root)
{
    elements_.clear();
    for (XmlNode c = root.FirstChild(); c; c = c.NextSibling()) Keep(c);
}

void TKeptElements::AppendTo(XmlNode root) const
{
    for (const auto& e : elements_) Append(root, e);
}

TKeptElements::Element TKeptElements::Copy(XmlNode node)
{
    Element e{node.Name(), {}, {}, {}};
    for (XmlAttribute a = node.FirstAttribute(); a; a = a.Next()) e.attributes.emplace_back(a.Name(), a.Value());
    for (XmlNode c = node.FirstChild(); c; c = c.NextSibling()) e.children.push_back(Copy(c));
    if (e.children.empty()) e.text = node.Text();
    return e;
}

void TKeptElements::Append(XmlNode parent, const Element& element)
{
    XmlNode node = parent.AppendChild(element.name);
    for (const auto& [name, value] : element.attributes) node.SetAttribute(name, value);
    if (!element.text.empty()) node.SetText(element.text);
    for (const auto& c : element.children) Append(node, c);
}

void SaveKeepingElements(const std::string& path, TKeptElements& kept, const std::function<void()>& save)
{
    if (!std::filesystem::exists(path)) return save();
    // The lock file lives with the program's other lock files, never beside the user's document.
    platform::FileLock lock(platform::NamedMutex::LockFileNameFor(path));
    lock.Lock(platform::FileLock::Mode::Exclusive);
    // The other program may have changed its values since this document was loaded: the file's win.
    bool readable = false;
    XmlDocument current;
    try {
        current.Load(platform::AnsiTextToUtf8(platform::ReadRegularFile(path)));
        readable = current.Root().NameIs("settings");
    } catch (const std::exception&) {
        readable = false;  // a legacy or damaged file: keep what this document loaded
    }
    if (readable) kept.TakeFrom(current.Root());
    save();
}

}  // namespace kelvara
