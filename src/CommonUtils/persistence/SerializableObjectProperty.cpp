/*
 * Builds one property entry and answers for its current value: a declared entry asks the owner at
 * every call, a dynamic one returns what it holds. SetFlags checks new flags against the owner's
 * version before keeping them, so the owner must be set first and must stay alive while the entry
 * is used. An object given through SetOwnedObject dies with the entry; one passed to the
 * constructor does not.
 */
#include "CommonUtils/persistence/SerializableObjectProperty.h"

#include "CommonUtils/persistence/SerializableObject.h"
#include "CommonUtils/persistence/Serializer_p.h"
#include "platform/Exception.h"

namespace kelvara {

TSerializableObjectProperty::TSerializableObjectProperty(TSerializableObject* owner, std::string name,
                                                         const TPropInfo* propInfo, TSerializableValueType valueType,
                                                         PropertyValue value, TObject* objectValue,
                                                         TPropertySerializationFlags flags)
    : Name(std::move(name)), Value(std::move(value)), ObjectValue(objectValue), ValueType(valueType),
      PropInfo(propInfo), owner_(owner)
{
    KELVARA_ASSERT(owner != nullptr, "A property needs its owner");
    // With no flags the version check is skipped, so such an entry can be built under an owner
    // whose version SetFlags would refuse.
    if (!flags.Empty()) SetFlags(flags);
}

TSerializableObjectProperty::~TSerializableObjectProperty() = default;
TSerializableObjectProperty::TSerializableObjectProperty(TSerializableObjectProperty&&) noexcept = default;

void TSerializableObjectProperty::SetFlags(TPropertySerializationFlags flags)
{
    const std::int32_t version = owner_->GetVersion();
    if (version == 1) KELVARA_ASSERT(flags.Empty(), "Version 1 objects take no property flags");
    else if (version != 2 && version != 3) RaiseNotImplemented(std::to_string(version));
    flags_ = flags;
}

PropertyValue TSerializableObjectProperty::CurrentValue() const
{
    return PropInfo ? detail::Serializer::DeclaredValue(*owner_, *PropInfo) : Value;
}

TObject* TSerializableObjectProperty::CurrentObjectValue() const
{
    // A declared property that is not of class kind has no object, whatever ObjectValue holds.
    if (PropInfo) return PropInfo->Kind == TTypeKind::tkClass ? PropInfo->GetObject(*owner_) : nullptr;
    return ObjectValue;
}

void TSerializableObjectProperty::SetOwnedObject(std::unique_ptr<TObject> object)
{
    // The object owned before is destroyed here, so pointers to it end; a null argument clears
    // both members.
    ownedObject_ = std::move(object);
    ObjectValue = ownedObject_.get();
}

}  // namespace kelvara
