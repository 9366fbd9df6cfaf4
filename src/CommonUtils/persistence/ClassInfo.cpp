/*
 * Turns class descriptions into working objects and property access. A TClassInfo points to its
 * parent and holds the merged property list, while TPropInfo converts identifiers to ordinals and
 * passes them through its stored accessors. CreateInstance hands the class to the base constructor
 * through a thread-local slot, then runs the caller's preparation and the after-construction step,
 * in that order.
 */
#include "CommonUtils/persistence/ClassInfo.h"

#include "platform/Format.h"
#include "platform/TextCase.h"

namespace kelvara {

// The root class: no properties, nothing to create.
const TClassInfo& TObject::StaticClass()
{
    // Built on first use, so other static initialisers may call this at any time.
    static const TClassInfo info("TObject", nullptr, {}, {});
    return info;
}

const std::string& TObject::ClassName() const { return ClassType().Name(); }

bool TObject::InheritsFrom(const TClassInfo& cls) const { return ClassType().InheritsFrom(cls); }

// ---- TPropInfo

namespace {

// Gives the first match or -1. The index serves as enumeration ordinal and as set bit, so the
// order of names carries meaning.
int FindName(const std::vector<std::string>& names, std::string_view name)
{
    for (std::size_t i = 0; i < names.size(); ++i)
        if (AnsiSameText(names[i], name)) return static_cast<int>(i);
    return -1;
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// Member names of a set text: "[a,b]" or "a,b"; false when one names no member.
bool ParseSet(const std::vector<std::string>& names, std::string_view text, std::int64_t* bits)
{
    text = Trim(text);
    if (!text.empty() && text.front() == '[') text.remove_prefix(1);
    if (!text.empty() && text.back() == ']') text.remove_suffix(1);
    std::int64_t result = 0;
    // For names a, b, c the text "[a,c]" sets bits 0 and 2, giving 5. A trailing comma passes
    // because only blanks remain, but the gap in "a,,b" is looked up as an empty name.
    while (!Trim(text).empty()) {
        const auto comma = text.find(',');
        const std::string_view part = Trim(text.substr(0, comma));
        const int index = FindName(names, part);
        // Stopping at index 62 keeps the shift clear of the sign bit. With a null bits the caller
        // only asks whether the text is valid, so false is returned instead of an exception.
        if (index < 0 || index >= 63) {
            if (bits) throw EPropertyConvertError(Format("Invalid property element: %s", {part}));
            return false;
        }
        result |= std::int64_t{1} << index;
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    }
    if (bits) *bits = result;
    return true;
}

}  // namespace

std::string TPropInfo::GetEnumText(const TObject& obj) const
{
    const std::int64_t v = GetOrd(obj);
    // An ordinal without an identifier, such as 7 with three Names, comes out as the text "7".
    if (v >= 0 && static_cast<std::size_t>(v) < Names.size()) return Names[static_cast<std::size_t>(v)];
    return std::to_string(v);
}

bool TPropInfo::IsValidEnumText(std::string_view text) const { return FindName(Names, text) >= 0; }

void TPropInfo::SetEnumText(TObject& obj, std::string_view text) const
{
    const int index = FindName(Names, text);
    if (index < 0) throw EPropertyConvertError(Format("Invalid property element: %s", {text}));
    SetOrd(obj, index);
}

std::string TPropInfo::GetSetText(const TObject& obj) const
{
    const std::int64_t bits = GetOrd(obj);
    std::string text;
    for (std::size_t i = 0; i < Names.size() && i < 63; ++i)
        if (bits & (std::int64_t{1} << i)) {
            if (!text.empty()) text += ',';
            text += Names[i];
        }
    return text;
}

bool TPropInfo::IsValidSetText(std::string_view text) const { return ParseSet(Names, text, nullptr); }

void TPropInfo::SetSetText(TObject& obj, std::string_view text) const
{
    std::int64_t bits = 0;
    // Throws on an unknown member before SetOrd runs, so the object keeps its old set.
    ParseSet(Names, text, &bits);
    SetOrd(obj, bits);
}

// ---- TClassInfo

TClassInfo::TClassInfo(std::string name, const TClassInfo* parent, Constructor construct,
                       std::vector<std::shared_ptr<const TPropInfo>> ownProperties, std::string xmlNodeName,
                       StreamHook beforeLoadFromXml)
    : name_(std::move(name)), parent_(parent), construct_(std::move(construct)), xmlNodeName_(std::move(xmlNodeName)),
      beforeLoadFromXml_(beforeLoadFromXml)
{
    // The parent resolved its own node name and hook when it was built, so one step up is enough.
    if (xmlNodeName_.empty()) xmlNodeName_ = parent_ ? parent_->xmlNodeName_ : "object";
    if (!beforeLoadFromXml_ && parent_) beforeLoadFromXml_ = parent_->beforeLoadFromXml_;
    if (parent_) properties_ = parent_->properties_;
    properties_.insert(properties_.end(), ownProperties.begin(), ownProperties.end());
}

bool TClassInfo::InheritsFrom(const TClassInfo& other) const
{
    // Compares addresses, not names, and starts at this class, so a class inherits from itself.
    for (const TClassInfo* c = this; c; c = c->parent_)
        if (c == &other) return true;
    return false;
}

const std::string& TClassInfo::XmlNodeName() const { return xmlNodeName_; }

const TPropInfo* TClassInfo::FindProperty(std::string_view name) const
{
    for (const auto& p : properties_)
        if (AnsiSameText(p->Name, name)) return p.get();
    return nullptr;
}

namespace {
thread_local const TClassInfo* constructing = nullptr;
}

namespace detail {
const TClassInfo* TakeConstructingClass()
{
    const TClassInfo* cls = constructing;
    // Emptied on reading, so an object created inside the running constructor does not take the
    // outer class for its own.
    constructing = nullptr;
    return cls;
}
}  // namespace detail

std::unique_ptr<TObject> TClassInfo::CreateInstance(const std::function<void(TObject&)>& prepare) const
{
    if (!construct_) return nullptr;
    constructing = this;
    std::unique_ptr<TObject> obj;
    try {
        obj.reset(construct_());
    } catch (...) {
        constructing = nullptr;
        throw;
    }
    // Clears the slot even if no constructor took it; a leftover would be handed to the next
    // object built on this thread.
    constructing = nullptr;
    if (prepare) prepare(*obj);
    obj->AfterConstruction();
    return obj;
}

namespace detail {
void RaisePropertyClassMismatch(const TPropInfo& info, const TObject& value)
{
    throw EPropertyConvertError(Format("Property %s takes a %s, not a %s",
                                       {info.Name, info.PropClass().Name(), value.ClassName()}));
}
}  // namespace detail

}  // namespace kelvara
