// The add-in pack's own part: markup of ribbon components, the host's calls into the add-in object
// (caught at that boundary), and command bars built in the mail host's windows.
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CommonOLK/AdxCOMAddInModule.h"
#include "CommonUtils/persistence/XmlDocument.h"
#include "mailhost/CommandBars.h"
#include "support/IdentityFixture.h"

namespace kelvara {
namespace {

using ::testing::HasSubstr;
using ::testing::SizeIs;

// The host's ribbon control of a click: only its id matters here.
class ClickedControl : public olk::ComObject<olk::IRibbonControl> {
public:
    explicit ClickedControl(std::string id) : id_(std::move(id)) {}
    olk::HRESULT get_Id(std::string* id) override { return olk::ReturnValue(id_, id); }
    olk::HRESULT get_Tag(std::string* tag) override { return olk::ReturnValue(std::string(), tag); }
    olk::HRESULT get_Context(olk::IUnknown** context) override { return olk::ReturnInterface<olk::IUnknown>(nullptr, context); }

private:
    std::string id_;
};

// Each test starts with a fresh add-in object around one tab, group and button plus a context-menu
// component. Tests change the button through the raw pointer kept here and then call the object as
// the host would, so both sides see the same component.
class AdxPackTest : public test::IdentityTestBase {
protected:
    void SetUp() override
    {
        IdentityTestBase::SetUp();
        // Moving the unique_ptr into the add-in object hands over ownership but leaves the module
        // at its address, so the button pointer taken below stays usable afterwards.
        auto module = std::make_unique<TadxCOMAddInModule>();
        auto* tab = module->AddComponent<TadxRibbonTab>("rbTab");
        tab->Id = "tab1";
        tab->Caption = "Tab";
        tab->Ribbons = {msrOutlookExplorer, msrOutlookMailRead};
        auto* group = tab->Controls()->Add<TadxRibbonGroup>();
        group->Id = "group1";
        button = group->Controls()->Add<TadxRibbonButton>();
        button->Id = "button1";
        // Holds characters that XML must escape, so the markup test can compare the parsed label
        // with this exact text.
        button->Caption = "Tom & \"Jerry\" <x>";
        // Records the sender and id before it may throw, so a failing click still shows that it
        // got here. The id is copied because the control lives only as long as the call.
        button->OnClick = [this](TadxComponent* sender, olk::IRibbonControl* control) {
            clickedBy = sender;
            std::string id;
            control->get_Id(&id);
            clickedId = id;
            if (id == "button1" && throwOnClick) throw std::runtime_error("the handler broke");
        };
        module->AddComponent<TadxRibbonContextMenu>("cmItems")->ContextMenuNames = {"ContextMenuMailItem"};
        object = olk::MakeComObject<TadxAddInObject>(std::move(module));
    }
    void TearDown() override
    {
        // Drops the fixture's reference while the base fixture is still set up; button must not be
        // used after this.
        object.reset();
        IdentityTestBase::TearDown();
    }

    olk::HRESULT Click(const std::string& id, const std::string& callback = "adxOnAction")
    {
        olk::Variant result;
        // The temporary control lives until the end of this full expression, which covers the
        // whole Invoke call.
        return object->Invoke(callback, olk::MakeComObject<ClickedControl>(id).get(), &result);
    }

    olk::ComPtr<TadxAddInObject> object;
    TadxRibbonButton* button = nullptr;
    TadxComponent* clickedBy = nullptr;
    std::string clickedId;
    bool throwOnClick = false;
};

TEST_F(AdxPackTest, MarkupIsWellFormedWhateverTheTexts)
{
    std::string markup;
    ASSERT_EQ(object->GetCustomUI("Microsoft.Outlook.Mail.Read", &markup), olk::S_OK);
    XmlDocument document;
    document.Load(markup);
    EXPECT_EQ(document.Root().Attribute("xmlns"), "http://schemas.microsoft.com/office/2009/07/customui");
    const XmlNode read = document.Root().Child("ribbon").Child("tabs").Child("tab").Child("group").Child("button");
    EXPECT_EQ(read.Attribute("label"), "Tom & \"Jerry\" <x>");
    // A ribbon the tab does not belong to gets no markup.
    ASSERT_EQ(object->GetCustomUI("Microsoft.Outlook.Contact", &markup), olk::S_OK);
    // The string still held the markup of the first call, so an empty result shows that the second
    // call overwrote it.
    EXPECT_EQ(markup, "");
}

TEST_F(AdxPackTest, ClicksFindTheirControlByIdAndNothingEscapes)
{
    EXPECT_EQ(Click("button1"), olk::S_OK);
    EXPECT_EQ(clickedBy, button);
    EXPECT_EQ(clickedId, "button1");

    struct Case {
        std::string id, callback;
        olk::HRESULT result;
    };
    // The first two rows fail on the id, the third on the callback name although the id exists,
    // and the fourth because no Glyph is set.
    const Case cases[] = {
        {"no-such-control", "adxOnAction", olk::E_INVALIDARG},
        {std::string(10000, 'z'), "adxOnAction", olk::E_INVALIDARG},
        {"button1", "someoneElsesCallback", olk::DISP_E_MEMBERNOTFOUND},
        {"button1", "adxGetImage", olk::E_INVALIDARG},  // the button has no picture of its own
    };
    for (const Case& c : cases) EXPECT_EQ(Click(c.id, c.callback), c.result) << c.callback << " " << c.id.substr(0, 20);
    // Two lines match the two rows with unknown ids; the rows for other callbacks add none of this
    // message.
    EXPECT_THAT(loggedMessages("ribbon adxOnAction for a control the add-in does not have"), SizeIs(2));

    throwOnClick = true;
    EXPECT_EQ(Click("button1"), olk::E_FAIL);
    EXPECT_THAT(loggedMessages("ribbon callback failed: the handler broke"), SizeIs(1));
}

TEST_F(AdxPackTest, APictureIsHandedOverAsPng)
{
    // The picture is set after the add-in object was built and is still found, since Invoke reads
    // the live button.
    button->Glyph = QImage(16, 16, QImage::Format_ARGB32);
    button->Glyph.fill(Qt::red);
    olk::Variant result;
    ASSERT_EQ(object->Invoke("adxGetImage", olk::MakeComObject<ClickedControl>("button1").get(), &result), olk::S_OK);
    // get_if gives null when the variant holds another type; the string here is a container for
    // raw bytes.
    const auto* png = std::get_if<std::string>(&result.value());
    ASSERT_TRUE(png);
    // Naming the format makes bytes of another format yield a null image, whose size fails the
    // next check.
    const QImage back = QImage::fromData(QByteArray::fromStdString(*png), "PNG");
    EXPECT_EQ(back.size(), QSize(16, 16));
    EXPECT_EQ(back.pixelColor(3, 3), QColor(Qt::red));
}

TEST_F(AdxPackTest, CommandBarsAreBuiltInTheHostsWindowAndTheirClicksGuarded)
{
    TadxOlExplorerCommandBar bar;
    bar.CommandBarName = "Tools";
    auto* popup = bar.Controls()->Add(adxPopup);
    popup->Caption = "Program";
    // Add returns the general control type, so the cast is needed to reach OfficeTag, FaceId and
    // OnClick.
    auto* inner = dynamic_cast<TadxCommandBarButton*>(popup->Controls()->Add(adxButton));
    inner->Caption = "Help";
    inner->OfficeTag = "help_2";
    inner->FaceId = 47;
    int clicks = 0;
    inner->OnClick = [&](TadxComponent* sender, olk::IRibbonControl* control) {
        EXPECT_EQ(sender, inner);
        // A command-bar click has no ribbon control, so a handler of this shared type must cope
        // with null here.
        EXPECT_EQ(control, nullptr);
        // Counts before throwing, so the failing second click is included in the final count of 2.
        if (++clicks == 2) throw std::runtime_error("second click broke");
    };
    auto* edit = bar.Controls()->Add(adxEdit);
    edit->Caption = "Find";
    edit->Visible = false;

    const auto hostBars = olk::MakeComObject<mailhost::CommandBars>();
    bar.Realize(*hostBars);
    std::string printed;
    hostBars->Print(printed, "explorer");
    // Indentation follows nesting: the button sits two levels below the bar, inside the popup. Its
    // style prints as 0 though it was never set here.
    EXPECT_EQ(printed, "explorer bar \"Tools\"\n"
                       "  popup \"Program\"\n"
                       "    button \"Help\" tag=help_2 face=47 style=0\n"
                       "  edit \"Find\" hidden\n");

    mailhost::CommandBarButton* help = hostBars->FindButton("help_2");
    ASSERT_TRUE(help);
    EXPECT_EQ(help->Click(), olk::S_OK);
    EXPECT_EQ(help->Click(), olk::E_FAIL);
    EXPECT_EQ(clicks, 2);
    EXPECT_THAT(loggedMessages("command-bar click failed: second click broke"), SizeIs(1));

    // An empty bar is not built.
    const auto emptyHost = olk::MakeComObject<mailhost::CommandBars>();
    TadxOlInspectorCommandBar empty;
    empty.Realize(*emptyHost);
    EXPECT_EQ(emptyHost->Bars().size(), 0u);
}

TEST_F(AdxPackTest, AClickAfterTheButtonIsGoneDoesNothing)
{
    // Declared outside the inner block so that the host's bars outlive the add-in's bar and its
    // button.
    const auto hostBars = olk::MakeComObject<mailhost::CommandBars>();
    {
        TadxOlExplorerCommandBar bar;
        bar.CommandBarName = "Tools";
        auto* button = dynamic_cast<TadxCommandBarButton*>(bar.Controls()->Add(adxButton));
        button->OfficeTag = "gone_2";
        button->OnClick = [](TadxComponent*, olk::IRibbonControl*) { FAIL() << "a freed button was clicked"; };
        bar.Realize(*hostBars);
    }
    // The host's button is still there after the add-in's is destroyed, so the S_OK below comes
    // from a real click that finds no handler to run.
    ASSERT_TRUE(hostBars->FindButton("gone_2"));
    EXPECT_EQ(hostBars->FindButton("gone_2")->Click(), olk::S_OK);
}

}  // namespace
}  // namespace kelvara
