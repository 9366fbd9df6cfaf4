// Copying and comparing persistent objects, deeply: nested objects, string lists whose entries carry
// objects, and object lists. Every step is traced at debug level so that a difference can be found
// in the log; the texts are built only when that level is on.
#include "CommonUtils/persistence/SerializableObject.h"

#include "CommonUtils/logging/Logger.h"
#include "CommonUtils/persistence/ObjectList.h"
#include "CommonUtils/persistence/Serializer_p.h"
#include "CommonUtils/text/StringList.h"
#include "CommonUtils/persistence/VersionedSerializableObject.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/TextCase.h"

#include <cmath>
#include <variant>

namespace kelvara {

using detail::PersistenceLog;
using detail::PersistenceLogDebug;

namespace {

// What the debug lines show of a value: obscured entries never appear in the clear.
constexpr const char* HiddenValue = "***";

// The caller decides hidden for a pair of entries at once, because one trace line shows both
// values and either of them may be the obscured one.
std::string ShownValue(const TSerializableObjectProperty& p, bool hidden)
{
    return hidden ? HiddenValue : p.CurrentValue().AsString();
}

// Booleans do not count as numbers here, so a Boolean never goes through the numeric comparison in
// SameVariant.
bool IsNumber(const PropertyValue::Storage& v)
{
    return std::holds_alternative<std::int32_t>(v) || std::holds_alternative<std::int64_t>(v) ||
           std::holds_alternative<double>(v);
}

// Equal as variant values: integers of either width compare by value with each other and with
// doubles; texts only with texts (case-sensitively), Booleans only with Booleans. Exact for doubles,
// except that NaN equals NaN so that a value always equals itself.
bool SameVariant(const PropertyValue& a, const PropertyValue& b)
{
    const auto& va = a.storage();
    const auto& vb = b.storage();
    // Numbers need their own branch because comparing two variants first compares which
    // alternative they hold: a 32-bit 5 and a 64-bit 5 would differ there. Here they meet as
    // 64-bit integers, and 5 against 5.0 meets as doubles.
    if (IsNumber(va) && IsNumber(vb)) {
        if (std::holds_alternative<double>(va) || std::holds_alternative<double>(vb)) {
            const double da = a.AsDouble(), db = b.AsDouble();
            return da == db || (std::isnan(da) && std::isnan(db));
        }
        return a.AsInt64() == b.AsInt64();
    }
    // Both the held type and the content must match, so the text "5" differs from the number 5,
    // and "A" differs from "a".
    return va == vb;
}

// Answers the "is nil" question of the trace text, so a null pointer gives "True".
std::string IsAbsentText(const TObject* obj) { return obj ? "False" : "True"; }

// A copy of an object that a property holds: a persistent object's clone, or a list of the same
// class with the copies of its entries.
std::unique_ptr<TObject> CopyOfObject(const TObject& source);

// Only persistent objects are cloned, each through its own virtual Clone. A null item gives null,
// which the list copiers still add, so that the positions in the copy match those in the source.
std::unique_ptr<TObject> CloneOfItem(const TObject* item)
{
    if (auto* so = dynamic_cast<const TSerializableObject*>(item)) return so->Clone();
    return nullptr;
}

void CopyStringList(TStringList& target, const TStringList& source)
{
    // The loop only adds entries. With two entries already present and three in the source, the
    // target would end with five and no longer equal the source.
    KELVARA_ASSERT(target.Count() == 0, "The target list must be empty");
    for (int i = 0; i < source.Count(); ++i) target.Add(source.Strings(i), CloneOfItem(source.Objects(i)));
}

void CopyObjectList(TObjectList& target, const TObjectList& source)
{
    KELVARA_ASSERT(target.Count() == 0, "The target list must be empty");
    for (int i = 0; i < source.Count(); ++i) target.Add(CloneOfItem(source.Items(i)));
}

// Clone, CopyFrom, CopyObjectValue and this function call each other down the object tree. No
// record of visited objects is kept, so the objects must form a tree: one that is reachable from
// itself would recurse without end.
std::unique_ptr<TObject> CopyOfObject(const TObject& source)
{
    if (auto* so = dynamic_cast<const TSerializableObject*>(&source)) return so->Clone();
    if (auto* sl = dynamic_cast<const TStringList*>(&source)) {
        // Creating from the source's own class keeps a derived list class, which SameObjectValue
        // needs because it compares class names before contents. The reference cast below throws
        // if the created object is not a string list.
        auto copy = TSerializableObject::CreateInstanceOfClass(source.ClassType());
        CopyStringList(dynamic_cast<TStringList&>(*copy), *sl);
        return copy;
    }
    if (auto* ol = dynamic_cast<const TObjectList*>(&source)) {
        auto copy = TSerializableObject::CreateInstanceOfClass(source.ClassType());
        CopyObjectList(dynamic_cast<TObjectList&>(*copy), *ol);
        return copy;
    }
    // A property object of another kind stops the copy with an error instead of silently leaving
    // the property empty.
    RaiseNotImplemented(source.ClassName());
}

// Copies the object the source entry holds into the one the target entry holds.
void CopyObjectValue(TSerializableObjectProperty& target, const TSerializableObjectProperty& source)
{
    TObject* to = target.CurrentObjectValue();
    const TObject* from = source.CurrentObjectValue();
    if (!from) {
        // The source holds nothing: so does the target, which frees what it held.
        if (to) detail::Serializer::SetEntryObject(target, nullptr);
        return;
    }
    if (!to) {
        // The target holds nothing: it gets its own copy, which it owns.
        detail::Serializer::SetEntryObject(target, CopyOfObject(*from));
        return;
    }
    // An object already present is filled in place, so pointers to it stay valid. The target's
    // type picks the branch and the source must be of the same kind. Lists are filled by the same
    // copiers as new ones, so a list already held has to be empty at this point.
    if (auto* so = dynamic_cast<TSerializableObject*>(to)) {
        auto* sfrom = dynamic_cast<const TSerializableObject*>(from);
        KELVARA_ASSERT(sfrom != nullptr, "The source of " + target.Name + " must hold a persistent object");
        so->CopyFrom(sfrom);
    } else if (auto* sl = dynamic_cast<TStringList*>(to)) {
        auto* slFrom = dynamic_cast<const TStringList*>(from);
        KELVARA_ASSERT(slFrom != nullptr, "The source of " + target.Name + " must hold a string list");
        CopyStringList(*sl, *slFrom);
    } else if (auto* ol = dynamic_cast<TObjectList*>(to)) {
        auto* olFrom = dynamic_cast<const TObjectList*>(from);
        KELVARA_ASSERT(olFrom != nullptr, "The source of " + target.Name + " must hold an object list");
        CopyObjectList(*ol, *olFrom);
    } else {
        RaiseNotImplemented(to->ClassName());
    }
}

// Items match when both are null or when both are persistent, comparable and equal. Any other pair
// counts as different, and the trace line gives the index with the reason.
bool SameItem(const TObject* a, const TObject* b, int index)
{
    if (!a && !b) return true;
    if (!a || !b) {
        PersistenceLogDebug([&] {
            return Format("  item %d source is nil \"%s\" destination is nil \"%s\"", {index, IsAbsentText(a), IsAbsentText(b)});
        });
        return false;
    }
    auto* sa = dynamic_cast<const TSerializableObject*>(a);
    if (sa && dynamic_cast<const TSerializableObject*>(b) && TSerializableObject::AreComparable(a, b)) {
        if (sa->Equals(b)) return true;
        PersistenceLogDebug([&] { return Format("  item %d source object different than destination ", {index}); });
        return false;
    }
    PersistenceLogDebug([&] {
        return Format("  item %d source class \"%s\" destination class \"%s\"", {index, a->ClassName(), b->ClassName()});
    });
    return false;
}

// Called before the list loops, which run to the first list's count and use the same index on the
// second one.
bool SameCount(int a, int b)
{
    if (a == b) return true;
    PersistenceLogDebug([&] { return Format("  source count %d differs from destination count %d", {a, b}); });
    return false;
}

bool SameStringList(const TStringList& a, const TStringList& b, bool hidden)
{
    if (!SameCount(a.Count(), b.Count())) return false;
    for (int i = 0; i < a.Count(); ++i) {
        if (a.Strings(i) != b.Strings(i)) {
            PersistenceLogDebug([&] {
                return Format("  item %d source \"%s\" different than destination \"%s\"",
                              {i, hidden ? HiddenValue : a.Strings(i), hidden ? HiddenValue : b.Strings(i)});
            });
            return false;
        }
        if (!SameItem(a.Objects(i), b.Objects(i), i)) return false;
    }
    return true;
}

bool SameObjectList(const TObjectList& a, const TObjectList& b)
{
    if (!SameCount(a.Count(), b.Count())) return false;
    for (int i = 0; i < a.Count(); ++i)
        if (!SameItem(a.Items(i), b.Items(i), i)) return false;
    return true;
}

// With a null on either side, the pointer comparison is true only when both are null. For lists
// the class names are compared first; the reference cast behind the && would throw on an object of
// another kind.
bool SameObjectValue(const TObject* a, const TObject* b, bool hidden)
{
    if (!a || !b) return a == b;
    if (auto* sl = dynamic_cast<const TStringList*>(a))
        return a->ClassName() == b->ClassName() && SameStringList(*sl, dynamic_cast<const TStringList&>(*b), hidden);
    if (auto* ol = dynamic_cast<const TObjectList*>(a))
        return a->ClassName() == b->ClassName() && SameObjectList(*ol, dynamic_cast<const TObjectList&>(*b));
    if (auto* so = dynamic_cast<const TSerializableObject*>(a))
        return TSerializableObject::AreComparable(a, b) && so->Equals(b);
    PersistenceLog(llError, [&] {
        return "  cont implemented for class comparison " + a->ClassName() + " against " + b->ClassName();
    });
    return false;
}

}  // namespace

std::unique_ptr<TSerializableObject> TSerializableObject::Clone() const
{
    std::unique_ptr<TSerializableObject> copy;
    if (IsAnonymous()) {
        // Its data lives in dynamic entries: without them the clone would be empty.
        copy = CreateAnonymous(actualClassName_, ClassType());
        // The copy was created from this object's class, so when the copy is a versioned object
        // this one is too, which makes the static_cast valid.
        if (auto* versioned = dynamic_cast<TVersionedSerializableObject*>(copy.get()))
            versioned->OverrideVersion = static_cast<const TVersionedSerializableObject&>(*this).OverrideVersion;
        // CopyFrom walks the entries of its target, so the dynamic entries must exist in the copy
        // before it runs. They start without value or object; for an object entry, CopyObjectValue
        // then finds nothing held and gives the copy its own clone.
        for (const auto& p : allProperties_)
            if (!p->IsDeclared() && !copy->FindProp(p->Name)) copy->AddProperty(p->Name, p->ValueType, {}, nullptr, p->Flags());
    } else {
        // The factory returns a TObject pointer, but the instance has this object's class, so the
        // downcast holds. The released pointer passes straight to the new owner.
        copy.reset(static_cast<TSerializableObject*>(CreateInstanceOfClass(ClassType()).release()));
    }
    copy->CopyFrom(this);
    return copy;
}

// The target's entries drive the copy: each one looks up its source by name, and entries that only
// the source has are passed over. There is no rollback, so after an exception the entries already
// handled keep their new values.
void TSerializableObject::CopyFrom(const TSerializableObject* source)
{
    if (!source) return;
    for (const auto& p : allProperties_) {
        const TSerializableObjectProperty* from = source->FindProp(p->Name);
        if (!from) {
            // A property the source lacks is logged as an error but does not end the copy; the
            // target keeps its current value for it.
            PersistenceLog(llError, [&] {
                return Format("cloning property %s not found in class %s", {p->Name, source->ActualClassName()});
            });
            continue;
        }
        try {
            PersistenceLogDebug([&] {
                const bool hidden = p->Obscured() || from->Obscured();
                return Format("cloning property %s having value %s with new value %s",
                              {p->Name, ShownValue(*p, hidden), ShownValue(*from, hidden)});
            });
            // Raised inside the try block, so the handler below logs the property name before the
            // error goes on to the caller.
            if (p->ValueType == svtUnknown) RaiseNotImplemented(p->Name);
            if (IsObjectValueType(p->ValueType)) {
                // A declared value is written to the object through its property info, while a
                // dynamic entry stores the value in itself. In both cases only the value is taken
                // over; the target entry keeps its own value type.
                CopyObjectValue(*p, *from);
            } else if (p->PropInfo) {
                detail::Serializer::SetDeclaredValue(*this, *p->PropInfo, from->CurrentValue());
            } else {
                p->Value = from->CurrentValue();
            }
        } catch (const std::exception& e) {
            PersistenceLog(llError, [&] { return Format("Error cloning property %s ", {p->Name}); }, &e);
            throw;
        }
    }
}

bool TSerializableObject::SameClass(const TObject* obj1, const TObject* obj2)
{
    if (!obj1 || !obj2) return false;
    if (obj1->ClassName() == obj2->ClassName()) return true;
    auto* s1 = dynamic_cast<const TSerializableObject*>(obj1);
    auto* s2 = dynamic_cast<const TSerializableObject*>(obj2);
    // An anonymous object standing for TFoo matches a real TFoo in either argument order, and two
    // anonymous objects match when they stand for the same class.
    return (s1 && s1->ActualClassName() == obj2->ClassName()) || (s2 && s2->ActualClassName() == obj1->ClassName()) ||
           (s1 && s2 && s1->ActualClassName() == s2->ActualClassName());
}

bool TSerializableObject::AreComparable(const TObject* obj1, const TObject* obj2)
{
    if (SameClass(obj1, obj2)) return true;
    auto* s1 = dynamic_cast<const TSerializableObject*>(obj1);
    auto* s2 = dynamic_cast<const TSerializableObject*>(obj2);
    // An object stored under a base class name says nothing about its real class, so it may be
    // compared with any persistent object and the properties decide.
    return s1 && s2 && (s1->IsUnknown() || s2->IsUnknown());
}

bool TSerializableObject::Equals(const TObject* obj) const
{
    auto* other = dynamic_cast<const TSerializableObject*>(obj);
    if (!other) return false;
    // Equal counts are checked here because the loop below only walks this object's entries. With
    // unique names, equal counts and a match for each entry also rule out extra entries on the
    // other side.
    if (!AreComparable(this, other) || AllPropertyCount() != other->AllPropertyCount()) {
        PersistenceLogDebug([] { return std::string("  Major differences between object/class structures"); });
        for (const auto& p : allProperties_)
            if (!other->FindProp(p->Name)) PersistenceLogDebug([&] { return Format("    - %s missing in AObject", {p->Name}); });
        for (const auto& p : other->allProperties_)
            if (!FindProp(p->Name)) PersistenceLogDebug([&] { return Format("    - %s missing in Self", {p->Name}); });
        return false;
    }
    for (std::size_t i = 0; i < allProperties_.size(); ++i) {
        const TSerializableObjectProperty& p = *allProperties_[i];
        // Usually the entry at the same place is the one of the same name.
        const TSerializableObjectProperty* q = other->allProperties_[i];
        // For entries A, B against B, A, the first round finds B at index 0, sees that the name
        // differs and looks A up by name. The positional guess merely saves that lookup when both
        // orders agree.
        if (!AnsiSameText(q->Name, p.Name)) q = other->FindProp(p.Name);
        if (!q) return false;
        try {
            const bool hidden = p.Obscured() || q->Obscured();
            PersistenceLogDebug([&] {
                return Format("comparing property %s value %s against value %s",
                              {p.Name, ShownValue(p, hidden), ShownValue(*q, hidden)});
            });
            if (p.ValueType == svtUnknown) RaiseNotImplemented(p.Name);
            // Nested persistent objects come back to Equals through SameObjectValue, so the
            // comparison goes down the whole tree and ends at the first difference.
            const bool same = IsObjectValueType(p.ValueType)
                                  ? SameObjectValue(p.CurrentObjectValue(), q->CurrentObjectValue(), hidden)
                                  : SameVariant(p.CurrentValue(), q->CurrentValue());
            if (!same) return false;
        } catch (const std::exception& e) {
            PersistenceLog(llError, [&] { return Format("Error comparing property %s ", {p.Name}); }, &e);
            throw;
        }
    }
    return true;
}

}  // namespace kelvara
