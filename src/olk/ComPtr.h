// A counted reference to an interface: copying adds a reference, destruction releases it.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

#include "olk/Unknown.h"

namespace kelvara::olk {

template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    // Shares p: adds a reference of its own.
    explicit ComPtr(T* p) : p_(p) { AddRefIfAny(); }
    // Takes over the reference the caller holds (a new object, an out parameter).
    static ComPtr Adopt(T* p)
    {
        ComPtr result;
        result.p_ = p;
        return result;
    }

    ComPtr(const ComPtr& other) : p_(other.p_) { AddRefIfAny(); }
    ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    ComPtr(const ComPtr<U>& other) : p_(other.get())
    {
        AddRefIfAny();
    }
    template <class U>
        requires std::is_convertible_v<U*, T*>
    ComPtr(ComPtr<U>&& other) noexcept : p_(other.Detach())
    {
    }
    ComPtr& operator=(ComPtr other) noexcept
    {
        std::swap(p_, other.p_);
        return *this;
    }
    ~ComPtr() { reset(); }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }

    void reset()
    {
        if (p_) std::exchange(p_, nullptr)->Release();
    }
    // Hands the reference to the caller.
    T* Detach() { return std::exchange(p_, nullptr); }
    // For out parameters: releases what is held and gives the slot to fill with a counted pointer.
    T** put()
    {
        reset();
        return &p_;
    }

    // The object's interface U, or E_NOINTERFACE and none.
    template <class U>
    HRESULT As(ComPtr<U>& result) const
    {
        result.reset();
        if (!p_) return E_POINTER;
        void* raw = nullptr;
        const HRESULT hr = p_->QueryInterface(U::Iid, &raw);
        if (SUCCEEDED(hr)) result = ComPtr<U>::Adopt(static_cast<U*>(raw));
        return hr;
    }
    template <class U>
    ComPtr<U> As() const
    {
        ComPtr<U> result;
        As(result);
        return result;
    }

private:
    void AddRefIfAny()
    {
        if (p_) p_->AddRef();
    }

    T* p_ = nullptr;
};

template <class T, class U>
bool operator==(const ComPtr<T>& a, const ComPtr<U>& b)
{
    return a.get() == b.get();
}

}  // namespace kelvara::olk
