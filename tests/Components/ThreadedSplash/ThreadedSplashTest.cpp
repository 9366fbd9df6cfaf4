// The splash window as a person sees it, on a real X display: shown, placed, painted, with its
// status text, dragged and closed again. Skipped where there is no display.
#include "Components/ThreadedSplash/ThreadedSplashscreen.h"

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/Format.h"
#include "platform/ThreadId.h"
#include "support/TempEnvironment.h"

namespace kelvara {
namespace {

// Width of the border around the picture: window coordinates are picture coordinates plus 2, and
// the window is 4 pixels wider and higher than the picture.
constexpr int Edge = 2;

// XCB allocates its replies with malloc and leaves them to the caller, so they must go to free and
// not to delete.
struct Free {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, Free>;

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};

// A second display connection that looks at the splash the way another program would.
class Observer {
public:
    // A null display name means the one in DISPLAY. xcb_connect returns an object even when it
    // fails, so ok() has to be asked before anything else is used, and the destructor can
    // disconnect in either case.
    Observer() : conn_(xcb_connect(nullptr, nullptr)) {}
    ~Observer() { xcb_disconnect(conn_); }
    bool ok() const { return !xcb_connection_has_error(conn_); }
    xcb_connection_t* conn() const { return conn_; }
    xcb_screen_t* screen() const { return xcb_setup_roots_iterator(xcb_get_setup(conn_)).data; }

    xcb_atom_t atom(const char* name) const
    {
        Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(
            conn_, xcb_intern_atom(conn_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
        // The 0 in the request creates the atom if it does not exist yet, so NONE comes back only
        // when the request itself fails.
        return r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
    }

    // Returns the raw bytes of a property of whatever type, up to 1024 four-byte units. A missing
    // property gives an empty string, and a single atom gives four bytes, which is what the tests
    // on sizes count.
    std::string text(xcb_window_t w, xcb_atom_t property) const
    {
        Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(
            conn_, xcb_get_property(conn_, 0, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr));
        if (!r) {
            return {};
        }
        return std::string(static_cast<const char*>(xcb_get_property_value(r.get())),
                           static_cast<std::size_t>(xcb_get_property_value_length(r.get())));
    }

    // The first child of parent whose class (WM_CLASS's first string) is name.
    std::optional<xcb_window_t> find(xcb_window_t parent, const std::string& name) const
    {
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(conn_, xcb_query_tree(conn_, parent), nullptr));
        if (!tree) {
            return std::nullopt;
        }
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            const std::string cls = text(children[i], XCB_ATOM_WM_CLASS);
            // WM_CLASS holds two strings, each ended by a NUL, so the comparison stops at the
            // first one.
            if (cls.substr(0, cls.find('\0')) == name) {
                return children[i];
            }
        }
        return std::nullopt;
    }

    bool viewable(xcb_window_t w) const
    {
        Reply<xcb_get_window_attributes_reply_t> r(
            xcb_get_window_attributes_reply(conn_, xcb_get_window_attributes(conn_, w), nullptr));
        // Viewable is stricter than mapped: all ancestors must be mapped too.
        return r && r->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    Geometry geometry(xcb_window_t w) const
    {
        Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(conn_, xcb_get_geometry(conn_, w), nullptr));
        // A window's own x and y are relative to its parent, so its origin is translated to root
        // coordinates. That makes positions of the splash and of the bar inside it comparable.
        Reply<xcb_translate_coordinates_reply_t> t(xcb_translate_coordinates_reply(
            conn_, xcb_translate_coordinates(conn_, w, screen()->root, 0, 0), nullptr));
        if (!g || !t) {
            return {};
        }
        return {t->dst_x, t->dst_y, g->width, g->height};
    }

    std::uint32_t pixel(xcb_window_t w, int x, int y) const
    {
        Reply<xcb_get_image_reply_t> image(xcb_get_image_reply(
            conn_,
            xcb_get_image(conn_, XCB_IMAGE_FORMAT_Z_PIXMAP, w, static_cast<std::int16_t>(x),
                          static_cast<std::int16_t>(y), 1, 1, ~0u),
            nullptr));
        if (!image || xcb_get_image_data_length(image.get()) < 4) {
            // Colours are masked to 24 bits below, so this value cannot equal one and a failed
            // read never passes for a match.
            return 0xFFFFFFFF;
        }
        std::uint32_t value = 0;
        std::memcpy(&value, xcb_get_image_data(image.get()), 4);
        return value & 0xFFFFFF;
    }

    void setWorkArea(const std::uint32_t (&area)[4]) const
    {
        // The four values are x, y, width and height.
        xcb_change_property(conn_, XCB_PROP_MODE_REPLACE, screen()->root, atom("_NET_WORKAREA"),
                            XCB_ATOM_CARDINAL, 32, 4, area);
        // The request has no reply to wait for and would otherwise stay in the client's buffer.
        xcb_flush(conn_);
    }
    void clearWorkArea() const
    {
        xcb_delete_property(conn_, screen()->root, atom("_NET_WORKAREA"));
        xcb_flush(conn_);
    }

private:
    xcb_connection_t* conn_;
};

// Polls up to 300 times, 10 ms apart, about 3 seconds in all, and then tries once more. Needed
// because the window appears and paints on its own time while the test runs on.
bool Eventually(const std::function<bool()>& condition)
{
    for (int i = 0; i < 300; ++i) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

// Gives each window test an observer on the display, or skips the test where none can be reached.
class ThreadedSplashTest : public test::TempEnvironmentTest {
protected:
    void SetUp() override
    {
        TempEnvironmentTest::SetUp();
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) {
            GTEST_SKIP() << "no X display";
        }
        observer_ = std::make_unique<Observer>();
        if (!observer_->ok()) {
            GTEST_SKIP() << "cannot reach the X display";
        }
    }
    void TearDown() override
    {
        // TearDown also runs after a skip in SetUp, when there may be no observer. Removing the
        // work area here covers tests that stop before doing it themselves.
        if (observer_) {
            observer_->clearWorkArea();
        }
        observer_.reset();
        TempEnvironmentTest::TearDown();
    }

    Observer& x() { return *observer_; }
    static std::string ClassName()
    {
        // The name contains the calling thread's id in hexadecimal, so this has to run on the
        // test's own thread, the one that shows the splash.
        return Format("%s_wnd_%x", {"TRVSplashThread", platform::GetCurrentThreadId()});
    }
    // The splash's window once it is on screen.
    xcb_window_t shownWindow()
    {
        std::optional<xcb_window_t> w;
        EXPECT_TRUE(Eventually([&] { return (w = x().find(x().screen()->root, ClassName())) && x().viewable(*w); }))
            << "no window of class " << ClassName();
        // Returns 0 if no window was found. The failure recorded above does not stop the caller,
        // which has to check for 0 if it cannot go on.
        return w.value_or(0);
    }

    static TSplashBitmap Picture()
    {
        // The red 10 by 10 corner on a plain ground shows whether the picture is painted at the
        // right offset and the right way up.
        TSplashBitmap image(120, 80, 0x204080);
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 10; ++x) {
                image.at(x, y) = 0xFF0000;
            }
        }
        return image;
    }

private:
    std::unique_ptr<Observer> observer_;
};

TEST_F(ThreadedSplashTest, ShownAtItsPositionPaintedAndHidden)
{
    TRVThreadedSplashscreen splash;
    splash.SetImage(Picture());
    splash.SetLeft(40);
    splash.SetTop(30);
    splash.Show();
    splash.Show();  // already shown: nothing
    EXPECT_TRUE(splash.Visible());
    const xcb_window_t w = shownWindow();
    ASSERT_NE(w, 0u);

    const Geometry g = x().geometry(w);
    EXPECT_EQ(g.x, 40);
    EXPECT_EQ(g.y, 30);
    EXPECT_EQ(g.width, 120 + 2 * Edge);
    EXPECT_EQ(g.height, 80 + 2 * Edge);
    // The window can be viewable before it is painted, so the first pixel is polled. Once the
    // ground colour is there, the red corner is read directly.
    EXPECT_TRUE(Eventually([&] { return x().pixel(w, Edge + 50, Edge + 50) == 0x204080; }));
    EXPECT_EQ(x().pixel(w, Edge + 2, Edge + 2), 0xFF0000u);
    EXPECT_EQ(x().text(w, x().atom("_NET_WM_WINDOW_TYPE")).size(), 4u);

    // A new picture while shown is painted at once.
    splash.SetImage(TSplashBitmap(120, 80, 0x00FF00));
    EXPECT_TRUE(Eventually([&] { return x().pixel(w, Edge + 2, Edge + 2) == 0x00FF00; }));

    splash.Hide();
    EXPECT_FALSE(splash.Visible());
    // Checked without polling: Hide must not return before the window is gone.
    EXPECT_FALSE(x().find(x().screen()->root, ClassName())) << "the window is gone";
    splash.Hide();  // already hidden: nothing
}

TEST_F(ThreadedSplashTest, CentredInTheWorkAreaIncludingItsOrigin)
{
    x().setWorkArea({100, 60, 800, 600});
    TRVThreadedSplashscreen splash;
    splash.SetImage(Picture());
    splash.SetCenter(true);
    splash.SetTopmost(true);
    splash.Show();
    const xcb_window_t w = shownWindow();
    const Geometry g = x().geometry(w);
    x().clearWorkArea();  // the display may be shared with other window tests
    // The window is 124 by 84, so in this work area it belongs at x = 100 + 676 / 2 = 438 and y =
    // 60 + 516 / 2 = 318. Leaving out the origin would give 338 and 258.
    EXPECT_EQ(g.x, 100 + (800 - g.width) / 2);
    EXPECT_EQ(g.y, 60 + (600 - g.height) / 2);
    EXPECT_NE(x().text(w, x().atom("_NET_WM_STATE")).size(), 4u) << "topmost adds the above state";
    splash.Hide();

    // Without a work area the whole screen counts.
    splash.Show();
    const Geometry whole = x().geometry(shownWindow());
    EXPECT_EQ(whole.x, (x().screen()->width_in_pixels - whole.width) / 2);
    EXPECT_EQ(whole.y, (x().screen()->height_in_pixels - whole.height) / 2);
}

TEST_F(ThreadedSplashTest, StatusBarShowsTheStatusText)
{
    TRVThreadedSplashscreen splash;
    splash.SetImage(Picture());
    splash.SetUseStatusbar(true);
    splash.Show();
    splash.ShowStatusMessage("Loading languages");  // may come before the bar exists
    const xcb_window_t w = shownWindow();
    std::optional<xcb_window_t> bar;
    // The bar is a child of the splash window and may appear after it, hence the polling.
    ASSERT_TRUE(Eventually([&] { return (bar = x().find(w, "msctls_statusbar32")).has_value(); }));
    EXPECT_TRUE(Eventually([&] { return x().text(*bar, XCB_ATOM_WM_NAME) == "Loading languages"; }));

    const Geometry window = x().geometry(w);
    const Geometry status = x().geometry(*bar);
    // The bar adds to the window's height and does not cover the picture: it starts right below
    // the 80 picture rows, inside the border, and is as wide as the picture.
    EXPECT_GT(window.height, 80 + 2 * Edge);
    EXPECT_EQ(status.y, window.y + Edge + 80);
    EXPECT_EQ(status.width, 120);
    EXPECT_EQ(window.height, 80 + 2 * Edge + status.height);

    splash.ShowStatusMessage("Almost done");  // waits until the window has it
    // Read once without polling, since ShowStatusMessage returns only when the text has arrived.
    EXPECT_EQ(x().text(*bar, XCB_ATOM_WM_NAME), "Almost done");
}

TEST_F(ThreadedSplashTest, StatusTextWithoutAStatusBarIsIgnored)
{
    TRVThreadedSplashscreen splash;
    splash.SetImage(Picture());
    splash.Show();
    splash.ShowStatusMessage("ignored");
    const xcb_window_t w = shownWindow();
    EXPECT_FALSE(x().find(w, "msctls_statusbar32"));
    // The height shows that no room was kept for a bar either.
    EXPECT_EQ(x().geometry(w).height, 80 + 2 * Edge);
}

TEST_F(ThreadedSplashTest, DraggingThePictureMovesTheWindow)
{
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "xdotool is not installed";
    }
    // Away from the centre, where the other window tests of a shared display put their windows.
    const int left = x().screen()->width_in_pixels - 260, top = x().screen()->height_in_pixels - 160;
    // The margins leave room for the drag: a window 124 wide, moved by 40, ends 96 pixels before
    // the right edge.
    if (left < 0 || top < 0) {
        GTEST_SKIP() << "the screen is too small";
    }
    TRVThreadedSplashscreen splash;
    splash.SetImage(Picture());
    splash.SetLeft(left);
    splash.SetTop(top);
    splash.Show();
    const xcb_window_t w = shownWindow();
    // Presses at (60, 40) within the window and releases at (100, 70), a move of 40 and 30, which
    // is the shift expected below. The pauses give the window time to take in the press and the
    // motion before the button is released.
    const std::string drag = Format(
        "xdotool mousemove --sync %d %d mousedown 1 sleep 0.1 mousemove --sync %d %d sleep 0.1 mouseup 1",
        {left + 60, top + 40, left + 100, top + 70});
    ASSERT_EQ(std::system(drag.c_str()), 0);
    EXPECT_TRUE(Eventually([&] {
        const Geometry g = x().geometry(w);
        return g.x == left + 40 && g.y == top + 30;
    })) << x().geometry(w).x << "," << x().geometry(w).y;
}

// Not a window test: without a display the splash does nothing, and showing it does no harm.
TEST(ThreadedSplashWithoutDisplay, DoesNothing)
{
    test::TempRoot root;
    // Has to come before the splash is created and shown, so that it finds no display.
    root.environment().unset("DISPLAY");
    TRVThreadedSplashscreen splash;
    splash.SetImage(TSplashBitmap(10, 10));
    splash.SetUseStatusbar(true);
    splash.Show();
    splash.ShowStatusMessage("nobody sees this");
    // Visible follows Show and Hide, not the presence of a window, so callers see the same state
    // with or without a display.
    EXPECT_TRUE(splash.Visible());
    splash.Hide();
    EXPECT_FALSE(splash.Visible());
}

}  // namespace
}  // namespace kelvara
