// TVersionedSerializableObject: a persistent object that writes the version its OverrideVersion
// names. Classes that cannot be found load as anonymous objects of this class where a version must
// be kept.
#pragma once

#include "CommonUtils/persistence/SerializableObject.h"

namespace kelvara {

class TVersionedSerializableObject : public TSerializableObject {
    KELVARA_CLASS(TVersionedSerializableObject, TSerializableObject)

public:
    std::int32_t GetDefaultVersion() const override { return OverrideVersion; }
    std::int32_t OverrideVersion = 0;

protected:
    TVersionedSerializableObject() = default;
};

}  // namespace kelvara
