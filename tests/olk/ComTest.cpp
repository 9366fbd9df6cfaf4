/*
 * Exercises the COM support code: GUID text, HRESULT values, reference-counted objects, class
 * factories and the guard that turns exceptions into codes. The fixture class Square raises gAlive
 * in its constructor and lowers it in its destructor, so the object and factory tests can see when
 * the last reference destroys it. That counter is shared between tests, so a test has to drop its
 * Square references before it ends, or a later check for zero fails.
 */
#include <gtest/gtest.h>

#include "olk/ClassFactory.h"
#include "olk/ComObject.h"
#include "olk/ComPtr.h"
#include "olk/Guid.h"

namespace kelvara::olk {
namespace {

TEST(Guid, TextFormsRoundTripAndBadTextIsRejected)
{
    // The lower-case digits go in on purpose: parsing takes either case, while GuidToString writes
    // upper case. The static_asserts also hold the parser to working at compile time.
    constexpr GUID guid = MakeGuid("{29ab7a12-B531-450E-8F7A-EA94C2F3C05F}");
    static_assert(guid.Data1 == 0x29AB7A12 && guid.Data2 == 0xB531 && guid.Data3 == 0x450E);
    static_assert(guid.Data4[0] == 0x8F && guid.Data4[7] == 0x5F);
    EXPECT_EQ(GuidToString(guid), "{29AB7A12-B531-450E-8F7A-EA94C2F3C05F}");
    EXPECT_EQ(GuidToString(GUID_NULL), "{00000000-0000-0000-0000-000000000000}");
    // The one-digit-short and one-digit-long texts test the length. The text with a hyphen moved
    // to the end keeps the right length, so it is refused only if hyphen positions are checked
    // too.
    for (const char* bad : {"", "{}", "29AB7A12-B531-450E-8F7A-EA94C2F3C05F", "{29AB7A12-B531-450E-8F7A-EA94C2F3C05}",
                            "{29AB7A12-B531-450E-8F7A-EA94C2F3C05FF}", "{29AB7A12B531-450E-8F7A-EA94C2F3C05F-}",
                            "{29AB7A1G-B531-450E-8F7A-EA94C2F3C05F}", "(29AB7A12-B531-450E-8F7A-EA94C2F3C05F)"}) {
        EXPECT_FALSE(GuidFromString(bad)) << bad;
    }
}

TEST(Guid, NewIdentifiersAreVersionFourAndDiffer)
{
    const auto a = NewGuid();
    const auto b = NewGuid();
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    // A version 4 GUID carries 4 in the top four bits of Data3 and binary 10 in the top two bits
    // of Data4[0].
    EXPECT_EQ(a->Data3 >> 12, 4);
    EXPECT_EQ(a->Data4[0] & 0xC0, 0x80);
    EXPECT_EQ(GuidFromString(GuidToString(*a)), a);
}

TEST(HResult, CodesAndTheirHexText)
{
    EXPECT_EQ(HResultHex(E_FAIL), "80004005");
    EXPECT_EQ(HResultHex(CO_E_WRONGOSFORAPP), "800401FA");
    EXPECT_EQ(HResultHex(S_FALSE), "00000001");
    // Success is the sign bit being clear, so S_FALSE (1) succeeds although it differs from S_OK.
    EXPECT_TRUE(SUCCEEDED(S_FALSE));
    EXPECT_TRUE(FAILED(CLASS_E_CLASSNOTAVAILABLE));
}

// Two interfaces, one deriving from the other, and a third beside them.
struct IShape : IUnknown {
    using Base = IUnknown;
    static constexpr GUID Iid = MakeGuid("{5D1C2B3A-0001-4000-8000-000000000001}");
    virtual HRESULT Area(int* area) = 0;
};
struct ISquare : IShape {
    using Base = IShape;
    static constexpr GUID Iid = MakeGuid("{5D1C2B3A-0002-4000-8000-000000000002}");
    virtual HRESULT Side(int* side) = 0;
};
struct INamed : IUnknown {
    using Base = IUnknown;
    static constexpr GUID Iid = MakeGuid("{5D1C2B3A-0003-4000-8000-000000000003}");
    virtual HRESULT Name(std::string* name) = 0;
};

int gAlive = 0;

// IShape is not listed, so a query for it has to be answered through ISquare's base. ISquare and
// INamed each bring their own IUnknown, so a query for IUnknown must settle on one of them to give
// the object a single identity.
class Square : public ComObject<ISquare, INamed> {
public:
    Square() { ++gAlive; }
    ~Square() override { --gAlive; }
    HRESULT Area(int* area) override
    {
        *area = side_ * side_;
        return S_OK;
    }
    HRESULT Side(int* side) override
    {
        *side = side_;
        return S_OK;
    }
    HRESULT Name(std::string* name) override
    {
        *name = "square";
        return S_OK;
    }

private:
    int side_ = 3;
};

TEST(ComObject, QueryInterfaceFindsEveryInterfaceAndItsBases)
{
    {
        ComPtr<ISquare> square = MakeComObject<Square>();
        ComPtr<IShape> shape = square.As<IShape>();
        ComPtr<INamed> named = square.As<INamed>();
        ASSERT_TRUE(shape && named);
        int area = 0;
        EXPECT_EQ(shape->Area(&area), S_OK);
        EXPECT_EQ(area, 9);
        std::string name;
        named->Name(&name);
        EXPECT_EQ(name, "square");
        // One identity whichever interface is asked.
        EXPECT_EQ(square.As<IUnknown>(), named.As<IUnknown>());
        ComPtr<IClassFactory> none;
        EXPECT_EQ(square.As(none), E_NOINTERFACE);
        EXPECT_FALSE(none);
        EXPECT_EQ(square->QueryInterface(IShape::Iid, nullptr), E_POINTER);
        EXPECT_EQ(gAlive, 1);
    }
    EXPECT_EQ(gAlive, 0);
}

TEST(ComObject, ReferencesAreCountedAcrossCopiesMovesAndOutParameters)
{
    ComPtr<Square> square = MakeComObject<Square>();
    ComPtr<ISquare> copy = square;
    // square and copy hold one reference each, so AddRef gives 3 and the matching Release goes
    // back to 2. The move below passes copy's reference on without adding one.
    EXPECT_EQ(square->AddRef(), 3u);
    EXPECT_EQ(square->Release(), 2u);
    ComPtr<ISquare> moved = std::move(copy);
    EXPECT_FALSE(copy);
    ComPtr<INamed> named;
    void* raw = nullptr;
    // QueryInterface adds a reference for raw. Writing raw through put() hands that reference to
    // named, which then keeps the object alive alone once square and moved are reset.
    ASSERT_EQ(square->QueryInterface(INamed::Iid, &raw), S_OK);
    *named.put() = static_cast<INamed*>(raw);
    square.reset();
    moved.reset();
    EXPECT_EQ(gAlive, 1);
    named.reset();
    EXPECT_EQ(gAlive, 0);
}

class Exploding : public ComObject<INamed> {
public:
    Exploding() { throw std::runtime_error("cannot make it"); }
    HRESULT Name(std::string*) override { return E_NOTIMPL; }
};

TEST(ClassFactory, CreatesObjectsAndKeepsExceptionsInside)
{
    // Declared before the factory, which keeps its address, so it is destroyed after it.
    std::atomic<long> locks{0};
    ComPtr<IClassFactory> factory = MakeComObject<ClassFactory<Square>>(&locks);
    void* raw = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IShape::Iid, &raw), S_OK);
    // Adopt takes over the reference that CreateInstance returned. Counting it again would leave
    // gAlive at 1 after the reset below.
    ComPtr<IShape> shape = ComPtr<IShape>::Adopt(static_cast<IShape*>(raw));
    int area = 0;
    shape->Area(&area);
    EXPECT_EQ(area, 9);
    shape.reset();
    EXPECT_EQ(gAlive, 0);

    // An interface the class lacks: no object survives.
    EXPECT_EQ(factory->CreateInstance(nullptr, IClassFactory::Iid, &raw), E_NOINTERFACE);
    // raw still held the address of the destroyed square before the call, so this proves that a
    // failed call clears the out pointer.
    EXPECT_EQ(raw, nullptr);
    EXPECT_EQ(gAlive, 0);
    EXPECT_EQ(factory->CreateInstance(factory.get(), IShape::Iid, &raw), CLASS_E_NOAGGREGATION);
    factory->LockServer(true);
    EXPECT_EQ(locks, 1);
    factory->LockServer(false);
    EXPECT_EQ(locks, 0);

    ComPtr<IClassFactory> failing = MakeComObject<ClassFactory<Exploding>>();
    EXPECT_EQ(failing->CreateInstance(nullptr, INamed::Iid, &raw), E_FAIL);
}

TEST(CallGuarded, ExceptionsBecomeCodesWithTheirMessage)
{
    std::string error;
    // A callable that returns a code has it passed through unchanged, and one that returns nothing
    // counts as S_OK.
    EXPECT_EQ(CallGuarded([] { return S_FALSE; }, &error), S_FALSE);
    EXPECT_EQ(CallGuarded([] {}, &error), S_OK);
    EXPECT_EQ(CallGuarded([]() -> HRESULT { throw std::runtime_error("broken"); }, &error), E_FAIL);
    EXPECT_EQ(error, "broken");
    // A thrown value outside std::exception has no message to read, so a fixed text stands in.
    EXPECT_EQ(CallGuarded([] { throw 42; }, &error), E_FAIL);
    EXPECT_EQ(error, "unknown exception");
    EXPECT_EQ(CallGuarded([] { throw std::bad_alloc(); }, &error), E_OUTOFMEMORY);
}

}  // namespace
}  // namespace kelvara::olk
