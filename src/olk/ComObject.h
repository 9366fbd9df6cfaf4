// The base of an object that implements interfaces: reference counting, QueryInterface over the
// listed interfaces and every interface they derive from, and deletion on the last Release.
//
//   class MailItem : public ComObject<IMailItem, IMAPIObjectSource> { ... };
//   ComPtr<MailItem> item = MakeComObject<MailItem>(...);
#pragma once

#include <atomic>
#include <type_traits>
#include <utility>

#include "olk/ComPtr.h"
#include "olk/Unknown.h"

namespace kelvara::olk {

namespace detail {

// self as the interface iid names among I and its bases, or nullptr.
template <class I>
void* CastTo(I* self, const IID& iid)
{
    if (iid == I::Iid) return self;
    if constexpr (std::is_same_v<I, IUnknown>) {
        return nullptr;
    } else {
        return CastTo<typename I::Base>(self, iid);
    }
}

template <class First, class...>
struct FirstOf {
    using Type = First;
};

}  // namespace detail

template <class... Interfaces>
class ComObject : public Interfaces... {
public:
    ComObject() = default;
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;
    virtual ~ComObject() = default;

    HRESULT QueryInterface(const IID& iid, void** object) override
    {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (iid == IUnknown::Iid) {
            *object = Identity();
        } else {
            ((*object = detail::CastTo<Interfaces>(static_cast<Interfaces*>(this), iid)) || ...);
        }
        if (!*object) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    std::uint32_t AddRef() override { return ++references_; }
    std::uint32_t Release() override
    {
        const std::uint32_t left = --references_;
        if (left == 0) delete this;
        return left;
    }

    // The object's one IUnknown pointer (that of its first interface).
    IUnknown* Identity() { return static_cast<typename detail::FirstOf<Interfaces...>::Type*>(this); }

private:
    std::atomic<std::uint32_t> references_{1};
};

// For out parameters of interface methods: *out = object with a reference of its own (none
// stays none).
template <class T>
HRESULT ReturnInterface(T* object, T** out)
{
    if (!out) return E_POINTER;
    *out = object;
    if (object) object->AddRef();
    return S_OK;
}

// *out = value.
template <class T>
HRESULT ReturnValue(const T& value, T* out)
{
    if (!out) return E_POINTER;
    *out = value;
    return S_OK;
}

// A new object holding its first reference.
template <class T, class... Args>
ComPtr<T> MakeComObject(Args&&... args)
{
    return ComPtr<T>::Adopt(new T(std::forward<Args>(args)...));
}

}  // namespace kelvara::olk
