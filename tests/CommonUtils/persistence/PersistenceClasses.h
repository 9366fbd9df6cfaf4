// Persistent classes of the tests' own, with every kind of property the formats know. The fuzz
// targets load documents into them too, so this file needs no test framework.
#pragma once

#include "CommonUtils/persistence/ObjectList.h"
#include "CommonUtils/persistence/SerializableObject.h"
#include "CommonUtils/text/StringList.h"
#include "CommonUtils/persistence/VersionedSerializableObject.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kelvara::test {

enum TLevel : std::uint8_t { llNone, llError, llWarn, llInfo, llDebug };
enum TDay : std::uint8_t { dMon, dTue, dWed, dThu, dFri };

class TFixtureChild : public TSerializableObject {
    KELVARA_CLASS(TFixtureChild, TSerializableObject)

public:
    std::string Text;
    std::int32_t Number = 0;

protected:
    TFixtureChild() = default;
};

class TFixture : public TSerializableObject {
    KELVARA_CLASS(TFixture, TSerializableObject)

public:
    std::string Str;
    std::int32_t Int = 0;
    std::uint32_t UInt = 0;
    std::uint16_t Word = 0;
    bool Flag = false;
    double Float = 0;
    std::int64_t Big = 0;
    TLevel Level = llNone;
    std::uint32_t Days = 0;  // set of TDay
    double When = 0;         // a date-time
    std::unique_ptr<TFixtureChild> Child;
    std::unique_ptr<TStringList> Lines;
    std::unique_ptr<TObjectList> Items;

    std::string Secret() const { return secret_; }
    void SetSecret(std::string s) { secret_ = std::move(s); }

protected:
    TFixture();

private:
    std::string secret_;
};

// Writes version 1 only (its objects take no property flags).
class TOldFixture : public TSerializableObject {
    KELVARA_CLASS(TOldFixture, TSerializableObject)

public:
    std::int32_t GetDefaultVersion() const override { return 1; }
    std::string Name;
    double Value = 0;

protected:
    TOldFixture() = default;
};

// A plain registered class that persistence does not support as a property type.
class TPlainThing : public TObject {
    KELVARA_CLASS(TPlainThing, TObject)

public:
    TPlainThing() = default;
};

class TUnsupportedFixture : public TSerializableObject {
    KELVARA_CLASS(TUnsupportedFixture, TSerializableObject)

public:
    std::unique_ptr<TPlainThing> Thing;

protected:
    TUnsupportedFixture() = default;
};

// A settings-like class for flat XML, with its own element name.
class TFlatFixture : public TSerializableObject {
    KELVARA_CLASS(TFlatFixture, TSerializableObject)

public:
    TLevel Level = llNone;
    std::unique_ptr<TStringList> Recent;
    std::unique_ptr<TObjectList> Rows;
    std::unique_ptr<TFixtureChild> Nothing;  // left nil (objects not managed in some tests)

protected:
    TFlatFixture() = default;
};

// Properties named like properties of the object it holds, after it: their twins in the
// validation tree are found by place, not by name.
class TSameNames : public TSerializableObject {
    KELVARA_CLASS(TSameNames, TSerializableObject)

public:
    std::unique_ptr<TFixtureChild> Inner;
    std::string Number;  // TFixtureChild's Number is an integer
    double Text = 0;     // and its Text a string

protected:
    TSameNames() = default;
};

class TNoProperties : public TSerializableObject {
    KELVARA_CLASS(TNoProperties, TSerializableObject)

protected:
    TNoProperties() = default;
};

// The attribute layout: simple properties as attributes, Child as the element's content.
class TAttrChild : public TSerializableObject {
    KELVARA_CLASS(TAttrChild, TSerializableObject)

public:
    std::string Caption;
    std::int32_t Width = 0;

protected:
    TAttrChild() { SetStorePropertiesAsAttributes(true); }
};

class TAttrFixture : public TSerializableObject {
    KELVARA_CLASS(TAttrFixture, TSerializableObject)

public:
    std::string Name;
    std::int32_t Count = 0;
    TLevel Level = llNone;
    std::unique_ptr<TSerializableObject> Child;  // a TFixtureChild or a TAttrChild, or none: its users' choice
    double Ratio = 0;

protected:
    TAttrFixture()
    {
        SetManageObjectProperties(false);
        SetStorePropertiesAsAttributes(true);
    }
};

void RegisterFixtureClasses();

}  // namespace kelvara::test
