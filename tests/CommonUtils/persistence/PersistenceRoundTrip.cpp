/*
 * Compares two object trees and uses that comparison to test saving and reloading in four forms.
 * Two overloads of Difference call each other: one walks property lists, the other picks the
 * comparison by the runtime type of an object, and the first non-empty text found ends the walk
 * and travels up unchanged. A mixed flag, passed by reference through the whole recursion, tells
 * the caller that some value matched only as text. The round trip saves to memory, reloads through
 * LoadDocument, compares and saves again, and reads that flag to decide whether to repeat with the
 * reloaded object as the source.
 */
#include "PersistenceRoundTrip.h"

#include "CommonUtils/persistence/FileRegistry.h"
#include "CommonUtils/persistence/ObjectList.h"
#include "CommonUtils/persistence/Serializer_p.h"
#include "CommonUtils/text/StringList.h"
#include "PersistenceClasses.h"
#include "platform/Exception.h"

#include <bit>
#include <cmath>
#include <variant>

namespace kelvara::test {

namespace {

// Two doubles are compared by their bits, so 0.0 and -0.0 differ, while a NaN matches another NaN
// whatever its bits. If only one side holds a double, the values' own == decides.
bool SameValue(const PropertyValue& a, const PropertyValue& b)
{
    const auto* da = std::get_if<double>(&a.storage());
    const auto* db = std::get_if<double>(&b.storage());
    if (da && db)
        return std::isnan(*da) ? std::isnan(*db) : std::bit_cast<std::uint64_t>(*da) == std::bit_cast<std::uint64_t>(*db);
    return a == b;
}

// Declared ahead because the two overloads are mutually recursive: a property may hold an object,
// which again has properties.
std::string Difference(const TObject* a, const TObject* b, const std::string& path, bool& mixed);

// A declared enumeration or set: its value is a number, its saved text the names.
bool IsNamed(const TSerializableObjectProperty& p)
{
    return p.PropInfo && (p.PropInfo->Kind == TTypeKind::tkEnumeration || p.PropInfo->Kind == TTypeKind::tkSet);
}

std::string StoredText(const TSerializableObject& o, const TSerializableObjectProperty& p)
{
    return IsNamed(p) ? detail::Serializer::DeclaredText(o, *p.PropInfo) : p.CurrentValue().AsString();
}

// Properties are matched by position, so the same properties in another order are a difference.
// mixed is only ever set here, never cleared; the caller starts it as false.
std::string Difference(const TSerializableObject& a, const TSerializableObject& b, const std::string& path, bool& mixed)
{
    if (a.ActualClassName() != b.ActualClassName())
        return path + ": class " + a.ActualClassName() + " against " + b.ActualClassName();
    // Equal counts are what allow the loop to use one index for both lists.
    if (a.AllPropertyCount() != b.AllPropertyCount())
        return path + ": " + std::to_string(a.AllPropertyCount()) + " properties against " +
               std::to_string(b.AllPropertyCount());
    for (int i = 0; i < a.AllPropertyCount(); ++i) {
        const TSerializableObjectProperty& pa = a.GetAllProperty(i);
        const TSerializableObjectProperty& pb = b.GetAllProperty(i);
        const std::string where = path + "/" + pa.Name;
        if (pa.Name != pb.Name) return where + ": against property " + pb.Name;
        // A property declared in a is exempt, because b may hold the same value as plain text.
        if (!pa.IsDeclared() && pa.ValueType != pb.ValueType) return where + ": another value type";
        // Values are compared in this branch; what remains holds objects and goes through the
        // other overload, which also handles nil.
        if (IsSimpleValueType(pa.ValueType) || (pa.IsDeclared() && !IsObjectValueType(pa.ValueType))) {
            // With both sides named, the numbers are compared like other values. With only one, a
            // number would face a string, such as an ordinal against "llError", so both are turned
            // into text first.
            if (IsNamed(pa) != IsNamed(pb)) {
                // An object can come back as an instance of another class (a plain one filled in
                // place, or an anonymous one standing for a class this program does not know): one
                // side declares an enumeration or a set, the other holds its text.
                mixed = true;
                if (StoredText(a, pa) != StoredText(b, pb))
                    return where + ": \"" + StoredText(a, pa) + "\" against \"" + StoredText(b, pb) + "\"";
            } else if (!SameValue(pa.CurrentValue(), pb.CurrentValue())) {
                return where + ": \"" + pa.CurrentValue().AsString() + "\" against \"" + pb.CurrentValue().AsString() + "\"";
            }
        } else if (std::string d = Difference(pa.CurrentObjectValue(), pb.CurrentObjectValue(), where, mixed); !d.empty()) {
            return d;
        }
    }
    return {};
}

std::string Difference(const TObject* a, const TObject* b, const std::string& path, bool& mixed)
{
    // Two nils are equal, one nil is a difference; past this line both pointers can be
    // dereferenced.
    if (!a || !b) return (a == nullptr) == (b == nullptr) ? std::string() : path + ": nil against an object";
    if (auto* sa = dynamic_cast<const TSerializableObject*>(a)) {
        auto* sb = dynamic_cast<const TSerializableObject*>(b);
        return sb ? Difference(*sa, *sb, path, mixed) : path + ": another kind of object";
    }
    if (auto* la = dynamic_cast<const TStringList*>(a)) {
        auto* lb = dynamic_cast<const TStringList*>(b);
        if (!lb || la->Count() != lb->Count()) return path + ": another string list";
        for (int i = 0; i < la->Count(); ++i) {
            const std::string item = path + "[" + std::to_string(i) + "]";
            if (la->Strings(i) != lb->Strings(i)) return item + ": \"" + la->Strings(i) + "\" against \"" + lb->Strings(i) + "\"";
            // Each string may carry an object, which is compared too; the path of the third item
            // of a property Lines is "/Lines[2]".
            if (std::string d = Difference(la->Objects(i), lb->Objects(i), item, mixed); !d.empty()) return d;
        }
        return {};
    }
    if (auto* oa = dynamic_cast<const TObjectList*>(a)) {
        auto* ob = dynamic_cast<const TObjectList*>(b);
        if (!ob || oa->Count() != ob->Count()) return path + ": another object list";
        for (int i = 0; i < oa->Count(); ++i)
            if (std::string d = Difference(oa->Items(i), ob->Items(i), path + "[" + std::to_string(i) + "]", mixed); !d.empty())
                return d;
        return {};
    }
    // Objects of any other class cannot be compared here, so they count as different even when
    // both sides are the same object.
    return path + ": an object of class " + a->ClassName();
}

}  // namespace

std::unique_ptr<TSerializableObject> LoadDocument(const std::string& bytes, LoadInto into)
{
    MemoryStream stream(bytes);
    if (into == LoadInto::NamedClass) return TSerializableObject::LoadFromStream(stream);
    std::unique_ptr<TSerializableObject> target;
    if (into == LoadInto::Fixture) target = New<TFixture>();
    else target = New<TFileRegistry>();
    // A false result discards the new target, so the caller sees nullptr rather than an object
    // left unfilled.
    if (!target->LoadObjectFromStream(stream)) return nullptr;
    return target;
}

std::string ObjectDifference(const TSerializableObject& expected, const TSerializableObject& actual)
{
    // The flag is dropped: a named value that matches only by its text counts as equal for this
    // caller.
    bool mixed = false;
    return Difference(expected, actual, "", mixed);
}

std::string RoundTripDifference(TSerializableObject& loaded, LoadInto into)
{
    struct Form {
        const char* name;
        TSerializationMode mode;
        TSerializationFlags flags;
    };
    const Form forms[] = {{"XML", smXML, {}},
                          {"binary", smBinary, {}},
                          {"compact XML", smXML, {sfCompact}},
                          {"compact XML with validation tree", smXML, {sfCompact, sfCompactValidation}}};
    for (const Form& form : forms) {
        const bool compact = form.flags.Contains(sfCompact);
        // An object of an unknown class may come back as an instance of another class (see
        // Difference); then what came back must itself go round stable.
        std::unique_ptr<TSerializableObject> reloaded;
        // Points at loaded or, on a second pass, at the object reloaded owns; reloaded is declared
        // outside the loop so that it outlives the pass that filled it.
        TSerializableObject* source = &loaded;
        for (int pass = 0; pass < 2 && source; ++pass) {
            std::string stage = "save";
            try {
                std::string first;
                try {
                    MemoryStream s;
                    source->SaveToStream(s, form.mode, form.flags);
                    first = s.TakeBytes();
                } catch (const EAssertionFailed& e) {
                    // The writers refuse what their readers could not read back.
                    if (compact || e.Reason().starts_with("Cannot be read back")) break;
                    // Caught by the outer handler below, which returns it as text, for example
                    // "XML: the save failed: " and the message. The break above instead skips only
                    // this form.
                    throw;
                } catch (const ENotSupported& e) {
                    // Bytes that are not UTF-8 (from a binary document) have no place in XML.
                    if (std::string_view(e.what()).starts_with("Not supported: text that is not UTF-8")) break;
                    throw;
                }
                // Kept up to date before each step so that the outer handler can name the one that
                // raised.
                stage = "load of the save";
                auto back = LoadDocument(first, into);
                if (!back) return std::string(form.name) + ": the save loads as nothing";
                bool mixed = false;
                if (std::string d = Difference(*source, *back, "", mixed); !d.empty())
                    return std::string(form.name) + ": loaded back " + d;
                // With a class changed on reload, Equals and identical bytes are not demanded
                // against the original. The reloaded object becomes the source and pass 1 makes
                // the full check; there mixed no longer postpones it.
                if (mixed && pass == 0) {
                    reloaded = std::move(back);
                    source = reloaded.get();
                    continue;
                }
                // Asked in both directions, so an Equals that holds only one way is reported.
                if (!source->Equals(back.get()) || !back->Equals(source))
                    return std::string(form.name) + ": loaded back not Equals";
                stage = "second save";
                MemoryStream again;
                back->SaveToStream(again, form.mode, form.flags);
                if (again.Bytes() != first) return std::string(form.name) + ": the second save differs from the first";
                // One pass is enough unless the continue above asked for another.
                break;
            } catch (const std::exception& e) {
                return std::string(form.name) + ": the " + stage + " failed: " + e.what();
            }
        }
    }
    return {};
}

}  // namespace kelvara::test
