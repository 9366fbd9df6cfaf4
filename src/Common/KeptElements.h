// Elements of a settings document that another program owns. The chart program and the add-in
// share the default document; each writes the other's elements back as they are instead of
// dropping them, since it does not read them itself.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CommonUtils/persistence/XmlDocument.h"

namespace kelvara {

class TKeptElements {
public:
    // keeps: whether an element of that name belongs to the other program.
    explicit TKeptElements(std::function<bool(std::string_view)> keeps) : keeps_(std::move(keeps)) {}

    // Copies element when it belongs to the other program; false otherwise.
    bool Keep(XmlNode element);
    // Replaces the copies with the other program's elements under root.
    void TakeFrom(XmlNode root);
    void AppendTo(XmlNode root) const;
    // The copies of other (of a document of the same class loaded afresh).
    void TakeCopiesOf(const TKeptElements& other) { elements_ = other.elements_; }

private:
    struct Element {
        std::string name;
        std::string text;
        std::vector<std::pair<std::string, std::string>> attributes;
        std::vector<Element> children;
    };
    static Element Copy(XmlNode node);
    static void Append(XmlNode parent, const Element& element);

    std::function<bool(std::string_view)> keeps_;
    std::vector<Element> elements_;
};

// Takes the other program's elements from the settings document at path, as it is now, under the
// document's lock (NamedMutex::LockFileNameFor), and runs save while holding the lock. A file that
// is missing or does not read as an XML settings document leaves kept as it was.
void SaveKeepingElements(const std::string& path, TKeptElements& kept, const std::function<void()>& save);

}  // namespace kelvara
