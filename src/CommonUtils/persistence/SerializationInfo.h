// The state of one save or one load of a persistent object tree: mode, version, flags, and the
// stacks of elements, instances and properties that the readers and writers walk. None of the
// stacks owns what it holds.
#pragma once

#include "CommonUtils/persistence/SerializationTypes.h"
#include "CommonUtils/persistence/XmlDocument.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kelvara {

class TClassInfo;
class TSerializableObject;
class TSerializableObjectProperty;

class TSerializationInfo {
public:
    TSerializationInfo() = default;
    virtual ~TSerializationInfo() = default;
    TSerializationInfo(const TSerializationInfo&) = delete;
    TSerializationInfo& operator=(const TSerializationInfo&) = delete;

    XmlNode CurrentXmlNode() const;  // top of the element stack
    XmlNode XmlParent() const;  // the current element's parent; none for the first element pushed
    XmlNode SerInfo() const;
    XmlNode SerInfoRoot() const;
    XmlNode XmlNodeCurrentChild() const;

    // Push an element, or pop with an empty node; both move the attribute cursor to the first
    // attribute of the new current element.
    virtual void SetXmlNode(XmlNode node);
    void SetFirstChild();
    void SetNextChild();
    void SetFirstAttribute();
    void SetNextAttribute();
    XmlAttribute XmlNodeAttribute() const;  // the attribute cursor

    // A new child of the current element; with the validation tree also its twin below the current
    // validation element (LastNewSerInfo), which a later push of the child takes as its own.
    XmlNode NodeNew(std::string_view name);
    XmlNode LastNewSerInfo() const { return lastNewTwin_; }

    // The validation element that the twin of the next element pushed on an empty stack is taken
    // below ("SerializationInfo"); pushes and pops keep twins in step from then on.
    void BeginSerInfo(XmlNode base);
    void EndSerInfo();

    TSerializableObject* CurrentInstance() const { return instances_.empty() ? nullptr : instances_.back(); }
    void SetCurrentInstance(TSerializableObject* instance);  // nullptr pops
    TSerializableObject* PreviousInstance() const;
    TSerializableObjectProperty* CurrentProperty() const { return properties_.empty() ? nullptr : properties_.back(); }
    void SetCurrentProperty(TSerializableObjectProperty* property);  // nullptr pops
    bool CurrentInstanceIsListElement() const;

    TSerializationFlags SaveFlags() const { return flags_; }
    // Version 1 takes sfObscured only, 2 and 3 any (assertions); CompactValidation needs Compact.
    void SetSaveFlags(TSerializationFlags flags);
    bool Obscured() const { return flags_.Contains(sfObscured); }
    void SetObscured(bool on);  // without the setter's checks
    bool Compact() const { return flags_.Contains(sfCompact); }
    bool HasSerInfo() const { return flags_.Contains(sfCompactValidation); }

    std::string FlagsAsString() const;
    void SetFlagsAsString(std::string_view text);
    std::int64_t FlagsAsInt64() const { return flags_.Bits(); }
    void SetFlagsAsInt64(std::int64_t bits);

    TSerializationMode SaveMode = smBinary;
    std::int32_t IndentLevel = 0;
    std::int32_t Version = CurrentSerializerVersion;
    // Nesting depth of objects being read; documents are outside input, so it is bounded.
    int Depth = 0;

protected:
    void BasePush(XmlNode node);
    void BasePop();
    bool TracksSerInfo() const { return HasSerInfo() && !serInfos_.empty(); }
    std::vector<XmlNode> serInfos_;
    XmlNode lastNew_, lastNewTwin_;
    // Per validation level, the child pushed last and its twin: a reader in document order finds
    // each twin as the next sibling of the twin before.
    std::vector<std::pair<XmlNode, XmlNode>> lastChild_;

private:
    std::vector<XmlNode> nodes_;
    std::vector<std::int32_t> currentChild_;
    std::vector<TSerializableObject*> instances_;
    std::vector<TSerializableObjectProperty*> properties_;
    TSerializationFlags flags_;
    // The cursor is looked up when first asked for: most elements are never asked for attributes.
    mutable XmlAttribute attribute_;
    mutable bool attributeFound_ = false;
};

class TSaveSerializationInfo : public TSerializationInfo {
public:
    void SetXmlNode(XmlNode node) override;
};

// The twin of an element is the element at the same position below its parent's twin, and must
// bear the element's name; so every element has exactly one twin, whatever names repeat.
class TLoadSerializationInfo : public TSerializationInfo {
public:
    void SetXmlNode(XmlNode node) override;
    bool LoadingFromFileRegistry = false;
    // The class the load was called on: stored classes that are not registered load as anonymous
    // objects of it.
    const TClassInfo* LoadClass = nullptr;

private:
    XmlNode TwinOf(XmlNode node) const;
};

}  // namespace kelvara
