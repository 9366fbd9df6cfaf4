// The stand-in automation library as its callers meet it: loaded by the loader, its objects working
// on a host's MAPI objects, and no exception leaving it.
#include <gtest/gtest.h>

#include <stdexcept>

#include "OutlookAutomation/OutlookApplication.h"
#include "Redemption/RedemptionInterfaces.h"
#include "Redemption/RedemptionLoader.h"
#include "mailhost/OutlookWindows.h"
#include "olk/ClassFactory.h"
#include "olk/MapiMessage.h"
#include "platform/DynamicLibrary.h"
#include "support/ChildProcess.h"
#include "support/TempEnvironment.h"
#include "support/TestFiles.h"

namespace kelvara {
namespace {

// A MAPI object whose every call throws, as a faulty host's might.
class ThrowingProps : public olk::ComObject<olk::IMAPIProp> {
public:
    olk::HRESULT GetProp(std::uint32_t, olk::Variant*) override { throw std::runtime_error("host failure"); }
    olk::HRESULT GetPropList(bool, std::vector<std::uint32_t>*) override
    {
        throw std::runtime_error("host failure");
    }
};

// A host's message: its subject and body as properties, its recipients.
class Message : public olk::ComObject<olk::IMAPIMessage> {
public:
    olk::HRESULT GetProp(std::uint32_t tag, olk::Variant* value) override
    {
        *value = olk::Variant();
        // Only the subject and body tags lead to a stored string. Any other tag leaves text null,
        // and the call answers MAPI_E_NOT_FOUND with the value already reset to empty; the test
        // for a missing property relies on that answer.
        const std::string* text = tag == olk::PR_SUBJECT_W ? &subject
                                  : tag == olk::PR_BODY_W  ? &body
                                                           : nullptr;
        if (!text) return olk::MAPI_E_NOT_FOUND;
        *value = olk::Variant::FromString(*text);
        return olk::S_OK;
    }
    olk::HRESULT GetPropList(bool, std::vector<std::uint32_t>* tags) override
    {
        *tags = {olk::PR_SUBJECT_W, olk::PR_BODY_W};
        return olk::S_OK;
    }
    olk::HRESULT SetProp(std::uint32_t tag, const olk::Variant& value) override
    {
        // The body is the one property that can be written; the subject tag is refused here too,
        // although GetProp reads it.
        if (tag != olk::PR_BODY_W) return olk::E_INVALIDARG;
        body = std::get<std::string>(value.value());
        return olk::S_OK;
    }
    olk::HRESULT AddRecipient(const std::string& address) override
    {
        recipients.push_back(address);
        return olk::S_OK;
    }

    std::string subject, body;
    std::vector<std::string> recipients;
};

// Gives each test a loader pointed at the built library and one host message, held both as its own
// class, so that a test can set its fields, and as the IUnknown that the utilities take. Members
// are destroyed in reverse order, so the loader goes last, after both references, and the objects
// a test keeps in local variables are gone before that.
class StandInLibraryTest : public test::TempEnvironmentTest {
protected:
    void SetUp() override
    {
        TempEnvironmentTest::SetUp();
        loader.SetDllLocation64Bit(KELVARA_REDEMPTION_LIBRARY);
        mapiObject = olk::ComPtr<olk::IUnknown>(message->Identity());
    }

    TRedemptionLoader loader;
    olk::ComPtr<Message> message = olk::MakeComObject<Message>();
    olk::ComPtr<olk::IUnknown> mapiObject;
};

TEST_F(StandInLibraryTest, ExportsOnlyTheClassObjectRoutine)
{
    const auto listing = root() / "exports.txt";
    // With sh -c the words after the script become $0 and $1, so the library and the listing reach
    // the shell as quoted parameters and a space in either path does no harm.
    test::ChildProcess nm(
        {"sh", "-c", "nm -D --defined-only \"$0\" > \"$1\"", KELVARA_REDEMPTION_LIBRARY, listing.string()});
    ASSERT_EQ(nm.wait(), 0);
    std::vector<std::string> names;
    // nm puts the symbol name last, as in "0000000000001139 T DllGetClassObject", so what follows
    // the last space is the name. A line without a space is kept whole, because npos + 1 is 0.
    for (const auto& line : test::ReadLines(listing)) names.push_back(line.substr(line.rfind(' ') + 1));
    // The whole list is compared, so one more symbol that leaks out of the library fails the test
    // as surely as a missing routine.
    EXPECT_EQ(names, std::vector<std::string>{"DllGetClassObject"});
}

TEST_F(StandInLibraryTest, PropertiesAreReadByTagAndAMissingOneIsEmpty)
{
    message->subject = "Lunch at noon?";
    const auto utils = loader.new_MAPIUtils().As<IMAPIUtils>();
    ASSERT_TRUE(utils);

    olk::Variant value;
    ASSERT_EQ(utils->GetProperty(mapiObject.get(), olk::PR_SUBJECT_W, &value), olk::S_OK);
    EXPECT_EQ(value.VarType(), olk::VT_BSTR);
    EXPECT_EQ(std::get<std::string>(value.value()), "Lunch at noon?");

    // The value starts as the integer 7 so that VT_EMPTY below can only come from the call. The
    // message answers MAPI_E_NOT_FOUND for this tag, and the utilities turn that into S_OK with an
    // empty value.
    value = olk::Variant::FromInt(7);
    EXPECT_EQ(utils->GetProperty(mapiObject.get(), olk::PR_TRANSPORT_MESSAGE_HEADERS_W, &value), olk::S_OK);
    EXPECT_EQ(value.VarType(), olk::VT_EMPTY);

    olk::ComPtr<IPropTagList> tags;
    ASSERT_EQ(utils->GetPropertyTags(mapiObject.get(), true, tags.put()), olk::S_OK);
    std::int32_t count = 0;
    ASSERT_EQ(tags->get_Count(&count), olk::S_OK);
    ASSERT_GT(count, 0);
    TPropTag tag = 0;
    // Items are numbered from 1 to count: index 1 is the subject, which the message lists first,
    // while 0 and count + 1 give DISP_E_BADINDEX.
    EXPECT_EQ(tags->get_Item(1, &tag), olk::S_OK);
    EXPECT_EQ(tag, olk::PR_SUBJECT_W);
    EXPECT_EQ(tags->get_Item(0, &tag), olk::DISP_E_BADINDEX);
    EXPECT_EQ(tags->get_Item(count + 1, &tag), olk::DISP_E_BADINDEX);
    EXPECT_EQ(utils->Cleanup(), olk::S_OK);
}

TEST_F(StandInLibraryTest, TheSafeItemSetsRecipientAndBodyOnTheMailItem)
{
    // A new item of the chart program's automation object, and one of the mail host, where the
    // add-in runs.
    const std::pair<const char*, olk::ComPtr<olk::IOutlookApplication>> applications[] = {
        {"automation", outlook::CreateOutlookApplication()},
        {"mail host", olk::MakeComObject<mailhost::Application>("16.0.0.0", [](const std::string&) {})},
    };
    for (const auto& [name, application] : applications) {
        SCOPED_TRACE(name);
        olk::ComPtr<olk::IOutlookItem> item;
        ASSERT_EQ(application->CreateItem(olk::olMailItem, item.put()), olk::S_OK);
        const auto safe = loader.new_SafeMailItem().As<ISafeMailItem>();
        ASSERT_TRUE(safe);
        ASSERT_EQ(safe->put_Item(item.get()), olk::S_OK);
        olk::ComPtr<olk::IUnknown> back;
        ASSERT_EQ(safe->get_Item(back.put()), olk::S_OK);
        // Both sides are asked for the same interface before they are compared, because one object
        // may have different addresses for different interfaces.
        EXPECT_EQ(back.As<olk::IMailItem>(), item.As<olk::IMailItem>());

        olk::ComPtr<ISafeRecipients> recipients;
        ASSERT_EQ(safe->get_Recipients(recipients.put()), olk::S_OK);
        EXPECT_EQ(recipients->Add("support@quorvane.com"), olk::S_OK);
        EXPECT_EQ(safe->put_Body("Line one\r\nLine two"), olk::S_OK);

        auto mail = item.As<olk::IMailItem>();
        std::string body;
        ASSERT_EQ(mail->get_Body(&body), olk::S_OK);
        EXPECT_EQ(body, "Line one\r\nLine two");
        olk::ComPtr<olk::IRecipients> itemRecipients;
        ASSERT_EQ(mail->get_Recipients(itemRecipients.put()), olk::S_OK);
        int count = 0;
        itemRecipients->get_Count(&count);
        ASSERT_EQ(count, 1);
        std::string address;
        itemRecipients->Item(1, &address);
        EXPECT_EQ(address, "support@quorvane.com");
        // The MAPI utilities read what the safe item set.
        olk::ComPtr<olk::IUnknown> itemMapiObject;
        ASSERT_EQ(item->get_MAPIObject(itemMapiObject.put()), olk::S_OK);
        olk::Variant value;
        ASSERT_EQ(loader.new_MAPIUtils().As<IMAPIUtils>()->GetProperty(itemMapiObject.get(), olk::PR_BODY_W, &value), olk::S_OK);
        EXPECT_EQ(olk::VarToStr(value), "Line one\r\nLine two");
    }

    // A message that is not an item's MAPI object is no mail item.
    const auto safe = loader.new_SafeMailItem().As<ISafeMailItem>();
    EXPECT_EQ(safe->put_Item(message->Identity()), olk::E_INVALIDARG);
}

TEST_F(StandInLibraryTest, MisuseAndFaultsComeBackAsCodesNeverAsExceptions)
{
    const auto utils = loader.new_MAPIUtils().As<IMAPIUtils>();
    const auto safe = loader.new_SafeMailItem().As<ISafeMailItem>();
    olk::Variant value;
    olk::ComPtr<IPropTagList> tags;
    olk::ComPtr<ISafeRecipients> recipients;
    const auto throwing = olk::MakeComObject<ThrowingProps>();

    EXPECT_EQ(utils->GetProperty(nullptr, olk::PR_SUBJECT_W, &value), olk::E_INVALIDARG);
    EXPECT_EQ(utils->GetProperty(mapiObject.get(), olk::PR_SUBJECT_W, nullptr), olk::E_POINTER);
    // ThrowingProps throws std::runtime_error from GetProp; the library has to catch it before it
    // crosses the boundary, and the caller sees E_FAIL.
    EXPECT_EQ(utils->GetProperty(throwing.get(), olk::PR_SUBJECT_W, &value), olk::E_FAIL);
    EXPECT_EQ(utils->GetPropertyTags(throwing.get(), true, tags.put()), olk::E_FAIL);
    EXPECT_EQ(safe->get_Recipients(recipients.put()), olk::E_UNEXPECTED);  // no item yet
    EXPECT_EQ(safe->put_Body("text"), olk::E_UNEXPECTED);
    EXPECT_EQ(safe->put_Item(throwing.get()), olk::E_INVALIDARG);  // not a mail item

    std::string error;
    // Loaded directly and not through the loader, so that the exported routine can be called with
    // arguments of the test's choosing, such as a null result pointer or an unknown class.
    auto library = platform::DynamicLibrary::Load(KELVARA_REDEMPTION_LIBRARY, error);
    ASSERT_TRUE(library) << error;
    auto* getClassObject = library->Export<olk::DllGetClassObjectFunction>(olk::kDllGetClassObject);
    ASSERT_TRUE(getClassObject);
    EXPECT_EQ(getClassObject(CLSID_MAPIUtils, olk::IClassFactory::Iid, nullptr), olk::E_POINTER);
    void* factory = &error;
    EXPECT_EQ(getClassObject(CLSID_MAPIUtils, olk::IUnknown::Iid, &factory), olk::S_OK);
    // IUnknown was asked for, so the cast from void* must be to IUnknown. Release gives back the
    // reference but leaves the old address in factory, so the null checked at the end must have
    // been written by the refused call.
    static_cast<olk::IUnknown*>(factory)->Release();
    EXPECT_EQ(getClassObject(olk::GUID_NULL, olk::IClassFactory::Iid, &factory),
              olk::CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(factory, nullptr);
}

}  // namespace
}  // namespace kelvara
