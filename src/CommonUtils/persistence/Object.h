// The root of every class that the class registry knows: it tells its class (TClassInfo) and
// receives the after-construction step, which C++ cannot run from inside a constructor.
#pragma once

#include <memory>
#include <string>

namespace kelvara {

class TClassInfo;
template <class C>
class TClassBuilder;

class TObject {
public:
    virtual ~TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;

    static const TClassInfo& StaticClass();
    virtual const TClassInfo& ClassType() const { return StaticClass(); }
    const std::string& ClassName() const;
    bool InheritsFrom(const TClassInfo& cls) const;
    // Identity; persistent objects compare their properties instead.
    virtual bool Equals(const TObject* obj) const { return obj == this; }

protected:
    TObject() = default;
    // Runs once, after the outermost constructor has finished (TClassInfo::CreateInstance).
    virtual void AfterConstruction() {}

    friend class TClassInfo;
};

// Declares a registered class; put it first in the class body. The class's TClassInfo is defined in
// its .cpp with KELVARA_DEFINE_CLASS.
#define KELVARA_CLASS(Class, Parent)                                                        \
public:                                                                                     \
    using Inherited = Parent;                                                               \
    static const ::kelvara::TClassInfo& StaticClass();                                      \
    const ::kelvara::TClassInfo& ClassType() const override { return StaticClass(); }       \
                                                                                            \
private:                                                                                    \
    friend class ::kelvara::TClassBuilder<Class>;

// Defines Class::StaticClass(): name "Class", the parent's properties first, then those that the
// describe function declares, in order: KELVARA_DEFINE_CLASS(TRow, [](auto& c) { c.Property(...); })
#define KELVARA_DEFINE_CLASS(Class, ...)                                                          \
    const ::kelvara::TClassInfo& Class::StaticClass()                                             \
    {                                                                                             \
        static const ::kelvara::TClassInfo info =                                                 \
            ::kelvara::TClassBuilder<Class>::Build(#Class, &Inherited::StaticClass() __VA_OPT__(,) __VA_ARGS__); \
        return info;                                                                              \
    }

}  // namespace kelvara
