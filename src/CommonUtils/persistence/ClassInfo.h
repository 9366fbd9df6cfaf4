// Class and property descriptions: the stand-in for published-property run-time type information.
// A class describes its persistent properties in declaration order (its parent's come first), with
// getters and setters, the identifiers of enumerations and sets, and the class of object properties.
#pragma once

#include "CommonUtils/persistence/Object.h"
#include "platform/Exception.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace kelvara {

// The declared type of a property, reduced to what persistence distinguishes.
enum class TTypeKind : std::uint8_t {
    tkInteger,      // 32-bit integer, signed or unsigned
    tkWord,         // 8-bit or 16-bit integer, character
    tkBoolean,
    tkEnumeration,  // identifiers in Names
    tkSet,          // bit i for member Names[i]
    tkFloat,        // double, date-times included
    tkString,
    tkInt64,
    tkClass,        // an object of PropClass(), owned by the object that holds it
};

class TPropInfo {
public:
    std::string Name;
    TTypeKind Kind = TTypeKind::tkString;
    std::vector<std::string> Names;

    // By kind: ordinal kinds (integer, word, Boolean, enumeration, set, int64) use the ordinal pair.
    std::function<std::int64_t(const TObject&)> GetOrd;
    std::function<void(TObject&, std::int64_t)> SetOrd;
    std::function<double(const TObject&)> GetFloat;
    std::function<void(TObject&, double)> SetFloat;
    std::function<std::string(const TObject&)> GetString;
    std::function<void(TObject&, std::string)> SetString;
    std::function<TObject*(const TObject&)> GetObject;
    std::function<void(TObject&, std::unique_ptr<TObject>)> SetObject;  // checks the class
    const TClassInfo* (*PropClassFn)() = nullptr;                         // resolved late: classes may refer to themselves

    const TClassInfo& PropClass() const { return *PropClassFn(); }

    // Enumerations by identifier and sets as identifiers joined with "," (no blanks, no brackets).
    // Reading looks identifiers up ignoring case; an unknown one raises EPropertyConvertError
    // "Invalid property element: %s".
    std::string GetEnumText(const TObject& obj) const;
    void SetEnumText(TObject& obj, std::string_view text) const;
    std::string GetSetText(const TObject& obj) const;
    void SetSetText(TObject& obj, std::string_view text) const;
    bool IsValidSetText(std::string_view text) const;
    bool IsValidEnumText(std::string_view text) const;
};

class MemoryStream;

class TClassInfo {
public:
    using Constructor = std::function<TObject*()>;
    using StreamHook = void (*)(MemoryStream& stream);

    TClassInfo(std::string name, const TClassInfo* parent, Constructor construct,
               std::vector<std::shared_ptr<const TPropInfo>> ownProperties, std::string xmlNodeName = {},
               StreamHook beforeLoadFromXml = nullptr);

    const std::string& Name() const { return name_; }
    const TClassInfo* Parent() const { return parent_; }
    bool InheritsFrom(const TClassInfo& other) const;

    // Inherited properties first, each class's in declaration order.
    const std::vector<std::shared_ptr<const TPropInfo>>& Properties() const { return properties_; }
    const TPropInfo* FindProperty(std::string_view name) const;  // ignoring case
    // The element name of the class's XML documents: its own, else its parent's, else "object".
    const std::string& XmlNodeName() const;
    // A class-level hook given a copy of an XML document's input before it is parsed, whether the
    // document fills an object or creates one: the class's own, else its parent's; may be null.
    StreamHook BeforeLoadFromXml() const { return beforeLoadFromXml_; }

    bool CanCreate() const { return static_cast<bool>(construct_); }
    // The one factory: constructs, lets prepare set what the after-construction step needs (such
    // as the object's own file name), then runs the after-construction step. Nothing when the
    // class cannot be created (no parameterless constructor).
    std::unique_ptr<TObject> CreateInstance(const std::function<void(TObject&)>& prepare = {}) const;

private:
    std::string name_;
    const TClassInfo* parent_;
    Constructor construct_;
    std::vector<std::shared_ptr<const TPropInfo>> properties_;
    std::string xmlNodeName_;
    StreamHook beforeLoadFromXml_;
};

KELVARA_EXCEPTION(EPropertyConvertError, Exception);

namespace detail {
// The class whose instance TClassInfo::CreateInstance is constructing, taken (once) by the base
// constructor of persistent objects, which needs the real class before any subclass constructor runs.
const TClassInfo* TakeConstructingClass();
}

// Creates an object of class T through the one factory.
template <class T>
std::unique_ptr<T> New(const std::function<void(T&)>& prepare = {})
{
    auto obj = T::StaticClass().CreateInstance(
        prepare ? std::function<void(TObject&)>([&](TObject& o) { prepare(static_cast<T&>(o)); })
                : std::function<void(TObject&)>());
    return std::unique_ptr<T>(static_cast<T*>(obj.release()));
}

// Collects the properties of class C in declaration order. Used through KELVARA_DEFINE_CLASS.
template <class C>
class TClassBuilder {
public:
    template <class Describe>
    static TClassInfo Build(const char* name, const TClassInfo* parent, Describe describe)
    {
        TClassBuilder builder;
        describe(builder);
        return TClassInfo(name, parent, MakeConstructor(), std::move(builder.props_), std::move(builder.xmlNodeName_),
                          builder.beforeLoadFromXml_);
    }
    static TClassInfo Build(const char* name, const TClassInfo* parent)
    {
        return TClassInfo(name, parent, MakeConstructor(), {});
    }

    // The element name of the class's XML documents (GetDefaultXmlNodeName).
    TClassBuilder& XmlNodeName(std::string name)
    {
        xmlNodeName_ = std::move(name);
        return *this;
    }
    // The class's hook on an XML document's input (TClassInfo::BeforeLoadFromXml).
    TClassBuilder& BeforeLoadFromXml(TClassInfo::StreamHook hook)
    {
        beforeLoadFromXml_ = hook;
        return *this;
    }

    // A field: std::string, 32-bit or 64-bit integers, 8/16-bit unsigned integers and characters,
    // bool, double, std::unique_ptr<X> for a registered class X.
    template <class T>
    TClassBuilder& Property(std::string name, T C::*field)
    {
        if constexpr (IsUniquePtr<T>::value) {
            using X = typename T::element_type;
            auto info = NewProp(std::move(name), TTypeKind::tkClass);
            info->PropClassFn = [] { return &X::StaticClass(); };
            info->GetObject = [field](const TObject& o) -> TObject* { return (Self(o).*field).get(); };
            info->SetObject = [field, info = info.get()](TObject& o, std::unique_ptr<TObject> v) {
                CheckClass(*info, v.get());
                (Self(o).*field).reset(static_cast<X*>(v.release()));
            };
            props_.push_back(std::move(info));
        } else {
            Accessor<T>(std::move(name), [field](const C& c) { return c.*field; },
                        [field](C& c, T v) { c.*field = std::move(v); });
        }
        return *this;
    }

    // A getter and a setter member function pair of a simple type.
    template <class Get, class Set>
    TClassBuilder& Property(std::string name, Get get, Set set)
    {
        using T = std::decay_t<std::invoke_result_t<Get, const C&>>;
        Accessor<T>(std::move(name), [get](const C& c) { return std::invoke(get, c); },
                    [set](C& c, T v) { std::invoke(set, c, std::move(v)); });
        return *this;
    }

    // An enumeration field written by identifier: names[i] for the value i.
    template <class E>
    TClassBuilder& Enum(std::string name, E C::*field, std::vector<std::string> names)
    {
        auto info = NewProp(std::move(name), TTypeKind::tkEnumeration);
        info->Names = std::move(names);
        info->GetOrd = [field](const TObject& o) { return static_cast<std::int64_t>(Self(o).*field); };
        info->SetOrd = [field](TObject& o, std::int64_t v) { Self(o).*field = static_cast<E>(v); };
        props_.push_back(std::move(info));
        return *this;
    }

    // An enumeration read and written through a getter and a setter member function pair.
    template <class Get, class Set>
    TClassBuilder& Enum(std::string name, Get get, Set set, std::vector<std::string> names)
    {
        using E = std::decay_t<std::invoke_result_t<Get, const C&>>;
        auto info = NewProp(std::move(name), TTypeKind::tkEnumeration);
        info->Names = std::move(names);
        info->GetOrd = [get](const TObject& o) { return static_cast<std::int64_t>(std::invoke(get, Self(o))); };
        info->SetOrd = [set](TObject& o, std::int64_t v) { std::invoke(set, Self(o), static_cast<E>(v)); };
        props_.push_back(std::move(info));
        return *this;
    }

    // A set held as an unsigned bit mask: bit i for the member names[i].
    template <class M>
    TClassBuilder& Set(std::string name, M C::*field, std::vector<std::string> names)
    {
        auto info = NewProp(std::move(name), TTypeKind::tkSet);
        info->Names = std::move(names);
        info->GetOrd = [field](const TObject& o) { return static_cast<std::int64_t>(Self(o).*field); };
        info->SetOrd = [field](TObject& o, std::int64_t v) { Self(o).*field = static_cast<M>(v); };
        props_.push_back(std::move(info));
        return *this;
    }

private:
    using Constructor = TClassInfo::Constructor;

    // Only classes with a parameterless constructor (accessible to the builder) can be created.
    static Constructor MakeConstructor()
    {
        if constexpr (requires { new C(); })
            return [] { return static_cast<TObject*>(new C()); };
        else
            return {};
    }

    template <class T>
    struct IsUniquePtr : std::false_type {};
    template <class T>
    struct IsUniquePtr<std::unique_ptr<T>> : std::true_type {};

    static C& Self(TObject& o) { return static_cast<C&>(o); }
    static const C& Self(const TObject& o) { return static_cast<const C&>(o); }

    static std::shared_ptr<TPropInfo> NewProp(std::string name, TTypeKind kind)
    {
        auto info = std::make_shared<TPropInfo>();
        info->Name = std::move(name);
        info->Kind = kind;
        return info;
    }

    static void CheckClass(const TPropInfo& info, const TObject* value);

    template <class T, class Get, class Put>
    void Accessor(std::string name, Get get, Put put)
    {
        std::shared_ptr<TPropInfo> info;
        if constexpr (std::is_same_v<T, std::string>) {
            info = NewProp(std::move(name), TTypeKind::tkString);
            info->GetString = [get](const TObject& o) { return get(Self(o)); };
            info->SetString = [put](TObject& o, std::string v) { put(Self(o), std::move(v)); };
        } else if constexpr (std::is_same_v<T, double>) {
            info = NewProp(std::move(name), TTypeKind::tkFloat);
            info->GetFloat = [get](const TObject& o) { return get(Self(o)); };
            info->SetFloat = [put](TObject& o, double v) { put(Self(o), v); };
        } else if constexpr (std::is_same_v<T, bool>) {
            info = NewProp(std::move(name), TTypeKind::tkBoolean);
            info->GetOrd = [get](const TObject& o) -> std::int64_t { return get(Self(o)) ? 1 : 0; };
            info->SetOrd = [put](TObject& o, std::int64_t v) { put(Self(o), v != 0); };
        } else if constexpr (std::is_integral_v<T>) {
            static_assert(sizeof(T) == 8 ? std::is_signed_v<T> : sizeof(T) == 4 || std::is_unsigned_v<T>,
                          "64-bit properties are signed; 8/16-bit ones unsigned or characters");
            const TTypeKind kind = sizeof(T) == 8   ? TTypeKind::tkInt64
                                   : sizeof(T) == 4 ? TTypeKind::tkInteger
                                                    : TTypeKind::tkWord;
            info = NewProp(std::move(name), kind);
            info->GetOrd = [get](const TObject& o) { return static_cast<std::int64_t>(get(Self(o))); };
            info->SetOrd = [put](TObject& o, std::int64_t v) { put(Self(o), static_cast<T>(v)); };
        } else {
            static_assert(sizeof(T) == 0, "no persistent property kind for this type");
        }
        props_.push_back(std::move(info));
    }

    std::vector<std::shared_ptr<const TPropInfo>> props_;
    std::string xmlNodeName_;
    TClassInfo::StreamHook beforeLoadFromXml_ = nullptr;
};

namespace detail {
[[noreturn]] void RaisePropertyClassMismatch(const TPropInfo& info, const TObject& value);
}

template <class C>
void TClassBuilder<C>::CheckClass(const TPropInfo& info, const TObject* value)
{
    if (value && !value->InheritsFrom(info.PropClass())) detail::RaisePropertyClassMismatch(info, *value);
}

}  // namespace kelvara
