// One entry of a persistent object's property list: a declared property (PropInfo set; the value
// lives in the object) or a dynamic one (the value lives here).
#pragma once

#include "CommonUtils/persistence/PropertyValue.h"
#include "CommonUtils/persistence/SerializationTypes.h"

#include <memory>
#include <string>

namespace kelvara {

class TObject;
class TPropInfo;
class TSerializableObject;

class TSerializableObjectProperty {
public:
    // The flags go through the checking setter (needs the owner's version).
    TSerializableObjectProperty(TSerializableObject* owner, std::string name, const TPropInfo* propInfo,
                                TSerializableValueType valueType, PropertyValue value, TObject* objectValue,
                                TPropertySerializationFlags flags);
    ~TSerializableObjectProperty();
    TSerializableObjectProperty(TSerializableObjectProperty&&) noexcept;  // for the owner's block of entries

    TPropertySerializationFlags Flags() const { return flags_; }
    // Version 1 takes no flag (assertion); versions 2 and 3 any; others "Not implemented: " + version.
    void SetFlags(TPropertySerializationFlags flags);
    TSerializableObject& Owner() const { return *owner_; }
    bool Obscured() const { return flags_.Contains(psfObscured); }
    bool AsCdata() const { return flags_.Contains(psfCDATA); }
    bool IsDeclared() const { return PropInfo != nullptr; }

    // Declared: the owner's current value (Booleans as Booleans, enumerations and sets as ordinals);
    // dynamic: Value.
    PropertyValue CurrentValue() const;
    TObject* CurrentObjectValue() const;

    // A dynamic entry may own its object: the readers hand it the objects they create.
    void SetOwnedObject(std::unique_ptr<TObject> object);

    std::string Name;
    PropertyValue Value;
    TObject* ObjectValue = nullptr;  // dynamic entries; owned only when given through SetOwnedObject
    TSerializableValueType ValueType = svtUnknown;
    const TPropInfo* PropInfo = nullptr;

private:
    TSerializableObject* owner_;
    TPropertySerializationFlags flags_;
    std::unique_ptr<TObject> ownedObject_;
};

}  // namespace kelvara
