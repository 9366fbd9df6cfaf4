/*
 * Supplies what the persistence tests share: a log in a temporary folder, a fixture filled with
 * awkward values, a comparison of two fixtures, and helpers that read the log and catch error
 * messages. A test typically fills one fixture, saves and loads it, and passes both to
 * ExpectSameFixture. The logging environment registers itself during static initialisation, so
 * linking this code in is enough to have it run around all tests.
 */
#include "PersistenceFixtures.h"

#include "CommonUtils/persistence/ClassRegistry.h"
#include "CommonUtils/logging/Logger.h"
#include "support/TempEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <memory>

namespace kelvara::test {

namespace {
// Persistence logs its errors. The program's loggers are made once, in a temporary root that lives
// as long as the program, so that no test writes to the real user's folders and no logger keeps
// writing into the folder of a test that has gone.
class PersistenceLogEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // The temporary root must exist before logging starts, and the logger is requested at once
        // so that it is created while that root is in place.
        root_ = std::make_unique<TempRoot>();
        InitializeLoggingCUnit();
        TLogger::GetLogger();
    }
    void TearDown() override
    {
        // Logging is shut down first, because the root holds the log file.
        FinalizeLoggingCUnit();
        root_.reset();
    }

private:
    std::unique_ptr<TempRoot> root_;
};

::testing::Environment* const logEnvironment = ::testing::AddGlobalTestEnvironment(new PersistenceLogEnvironment);
}  // namespace

namespace {
std::unique_ptr<TFixtureChild> Child(std::string text, std::int32_t number)
{
    auto c = New<TFixtureChild>();
    c->Text = std::move(text);
    c->Number = number;
    return c;
}
}  // namespace

void FillFixture(TFixture& f)
{
    // The text mixes characters that XML must escape, both kinds of quote, a line break with a
    // carriage return, a tab and multi-byte characters.
    f.Str = "Grüße <&> \"quoted\" 'single' \r\nline two\ttab ✓ 😀";
    f.Int = std::numeric_limits<std::int32_t>::min();
    f.UInt = 4000000000u;
    f.Word = 65535;
    f.Flag = true;
    // The sum is 0.30000000000000004, which needs 17 significant digits to survive as text.
    f.Float = 0.1 + 0.2;
    f.Big = std::numeric_limits<std::int64_t>::min() + 1;
    f.Level = llDebug;
    // One bit per day: 1 + 8 = 9 stands for dMon and dThu.
    f.Days = (1u << dMon) | (1u << dThu);
    // The fraction is about one millisecond short of the next day, so careless rounding would
    // change the date.
    f.When = 45123.99999998843;
    // Child, Lines and Items are used without a check, so the fixture must already hold them.
    f.Child->Text = "ends in marker_O";
    f.Child->Number = -7;
    f.Lines->Add("first");
    f.Lines->Add("");
    f.Lines->Add("with object", Child("attached", 3));
    f.Items->Add(Child("one", 1));
    f.Items->Add(nullptr);
    f.Items->Add(Child("", 2));
    f.SetSecret("p@ss wörd_O");
}

namespace {
void ExpectSameDouble(double a, double b)
{
    // NaN never equals itself, so it is handled separately. Comparing the sign bits tells -0.0
    // from 0.0, which EXPECT_EQ treats as equal.
    if (std::isnan(a)) {
        EXPECT_TRUE(std::isnan(b));
        return;
    }
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::signbit(a), std::signbit(b));
}

void ExpectSameChild(const TObject* a, const TObject* b)
{
    // A failed ASSERT leaves just this helper, and the caller goes on with its next comparison.
    ASSERT_EQ(a == nullptr, b == nullptr);
    if (!a) return;
    auto* ca = dynamic_cast<const TFixtureChild*>(a);
    auto* cb = dynamic_cast<const TFixtureChild*>(b);
    ASSERT_TRUE(ca && cb);
    EXPECT_EQ(ca->Text, cb->Text);
    EXPECT_EQ(ca->Number, cb->Number);
}
}  // namespace

void ExpectSameFixture(const TFixture& e, const TFixture& a)
{
    EXPECT_EQ(e.Str, a.Str);
    EXPECT_EQ(e.Int, a.Int);
    EXPECT_EQ(e.UInt, a.UInt);
    EXPECT_EQ(e.Word, a.Word);
    EXPECT_EQ(e.Flag, a.Flag);
    ExpectSameDouble(e.Float, a.Float);
    EXPECT_EQ(e.Big, a.Big);
    EXPECT_EQ(e.Level, a.Level);
    EXPECT_EQ(e.Days, a.Days);
    ExpectSameDouble(e.When, a.When);
    EXPECT_EQ(e.Secret(), a.Secret());
    ExpectSameChild(e.Child.get(), a.Child.get());
    // The counts are asserted first so that the loop cannot index past the end of the shorter
    // list.
    ASSERT_EQ(e.Lines->Count(), a.Lines->Count());
    for (int i = 0; i < e.Lines->Count(); ++i) {
        EXPECT_EQ(e.Lines->Strings(i), a.Lines->Strings(i));
        ExpectSameChild(e.Lines->Objects(i), a.Lines->Objects(i));
    }
    ASSERT_EQ(e.Items->Count(), a.Items->Count());
    for (int i = 0; i < e.Items->Count(); ++i) ExpectSameChild(e.Items->Items(i), a.Items->Items(i));
}

std::vector<std::string> LogLinesSince(const std::filesystem::path& log, std::uintmax_t from)
{
    // Binary mode keeps the offset in plain bytes, matching the file size it was taken from.
    std::ifstream in(log, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(from));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto text = line.find(") ");
        // Keeps the first word, the level, and the text after the first ") ", dropping the varying
        // part between them. Lines without ") " are left out.
        if (text != std::string::npos) lines.push_back(line.substr(0, line.find(' ')) + " " + line.substr(text + 2));
    }
    return lines;
}

std::string Message(const std::function<void()>& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    // Returning a text here makes a comparison with an expected message fail when nothing was
    // thrown.
    return "no exception";
}

}  // namespace kelvara::test
