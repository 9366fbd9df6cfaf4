/*
 * Shows a splash window from a thread with its own X connection, so it repaints and can be dragged
 * while the creating thread is busy. The constructor copies the settings and starts Execute, which
 * connects, creates the window and handles events in Run until the window is destroyed. Other
 * threads change the picture or status text under guardian and then send the window a client
 * message, which the event loop turns into painting. The destructor asks for closing in the same
 * way and joins the thread. An error in the thread is logged, and the cleanup after it still
 * releases waiting callers.
 */
#include "Components/ThreadedSplash/SplashThread.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "CommonUtils/logging/Logger.h"
#include "platform/Encoding.h"
#include "platform/Exception.h"
#include "platform/Format.h"
#include "platform/ThreadId.h"

namespace kelvara {

namespace {

constexpr int Edge = 2;         // the system's edge width around the picture
constexpr int BorderWidth = 1;  // the system's non-client border width
constexpr std::uint16_t CursorWatch = 150;  // the hourglass of the X cursor font
constexpr const char* StatusBarClass = "msctls_statusbar32";
// Bounds how long ShowStatusMessage holds up its caller when the X server or the splash thread is
// slow; after that the caller goes on with the text possibly not yet painted.
constexpr auto StatusWait = std::chrono::seconds(2);
constexpr int Latin1CodePage = 28591;

// xcb hands out replies, events and errors allocated with malloc, so they must be released with
// free and not with delete.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using XcbReply = std::unique_ptr<T, FreeDeleter>;

}  // namespace

// State shared by the creating thread and the splash thread. The settings are written before the
// thread starts and stay unchanged, so they need no lock. The guarded group needs guardian, which
// is not recursive: a method that locks it must not be called with it held.
struct TRVSplashThread::Impl {
    // Settings copied when the window is shown.
    bool useStatusbar = false;
    bool topmost = false;
    bool center = false;
    int originX = 0;
    int originY = 0;
    std::string className;

    // FGuardian: the surface, the status text and what the creating thread may use.
    std::mutex guardian;
    // Signalled when a status text has been painted and when the thread finishes, the two things
    // ShowStatusMessage waits for.
    std::condition_variable statusTaken;
    TSplashBitmap surface;
    std::string statusMessage;
    // Requests are numbered, and statusShown follows with the last number painted. A caller waits
    // for its own number, so the painting of an earlier text does not release it.
    std::uint64_t statusRequested = 0;
    std::uint64_t statusShown = 0;
    // Only the splash thread writes conn, wnd and statusbar, and does so under guardian. It may
    // therefore read them without the lock, while other threads must hold it.
    xcb_connection_t* conn = nullptr;  // set while the window exists
    xcb_window_t wnd = 0;
    xcb_window_t statusbar = 0;
    bool terminated = false;
    bool finished = false;
    // Set before conn is published; until then Post drops the message, whatever atom it is given.
    xcb_atom_t closeAtom = 0, statusAtom = 0, updateAtom = 0;

    std::thread thread;

    // Owned by the splash thread.
    xcb_screen_t* screen = nullptr;
    // One graphics context serves both the window and the status bar. Each painting method sets
    // the foreground it needs first, because the other one leaves its own colour behind.
    xcb_gcontext_t gc = 0;
    xcb_font_t font = 0;
    // Used as they stand when the server does not answer the font query.
    int fontAscent = 10, fontHeight = 13;
    int barHeight = 0;
    bool dragging = false;
    int dragPointerX = 0, dragPointerY = 0, dragWindowX = 0, dragWindowY = 0;

    void Execute();
    void Run(xcb_connection_t* c, int screenNumber);
    void CreateSplashWindow(xcb_connection_t* c);
    void CreateStatusBar(xcb_connection_t* c);
    void CenterWindow(xcb_connection_t* c, int width, int height, int& x, int& y);
    void Paint(xcb_connection_t* c);
    void PaintStatusBar(xcb_connection_t* c);
    void TakeStatusMessage(xcb_connection_t* c);
    void Drag(xcb_connection_t* c, const xcb_generic_event_t* event);
    // Under guardian: a client message to the window, as a message posted from another thread.
    void Post(xcb_atom_t type);
};

namespace {

// Asks the server for the number of a name, creating it when it is new. This waits for a round
// trip. Without a reply the result is XCB_ATOM_NONE.
xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    XcbReply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

void SetText(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type, const std::string& text)
{
    // The 8 is the element size in bits, so the length counts bytes and the text needs no
    // terminating zero.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, property, type, 8, static_cast<std::uint32_t>(text.size()),
                        text.data());
}

void SetClass(xcb_connection_t* c, xcb_window_t w, const std::string& name)
{
    // WM_CLASS holds two zero-terminated strings, the instance and the class name. Both are name
    // here: "abc" becomes 8 bytes, each half with its own zero.
    const std::string value = name + '\0' + name + '\0';
    SetText(c, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, value);
}

void ReportError(const std::exception& e)
{
    // There is no message box off the GUI thread: the error goes to the log.
    const std::string text = SafeFormat("Error in TRVSplashThread, class %s:\r\n%s", {ExceptionClassName(e), e.what()});
    TLogger::GetLogger()->logError(text);
    std::fprintf(stderr, "%s\n", text.c_str());
}

}  // namespace

// ---------------------------------------------------------------------------------------------

TRVSplashThread::TRVSplashThread(const TRVThreadedSplashscreen& aSplashScreen) : impl_(std::make_unique<Impl>())
{
    impl_->useStatusbar = aSplashScreen.UseStatusbar();
    impl_->center = aSplashScreen.Center();
    impl_->topmost = aSplashScreen.Topmost();
    impl_->originX = aSplashScreen.Left();
    impl_->originY = aSplashScreen.Top();
    impl_->surface = aSplashScreen.Image();
    // The id is that of the creating thread, since the splash thread does not exist yet. Id 4096,
    // for example, gives "TRVSplashThread_wnd_1000".
    impl_->className = Format("%s_wnd_%x", {"TRVSplashThread", platform::GetCurrentThreadId()});
    // Started last, because Execute uses the fields set above at once. The thread holds a plain
    // pointer to Impl, which stays valid because the destructor joins before impl_ is released.
    impl_->thread = std::thread([impl = impl_.get()] { impl->Execute(); });
}

TRVSplashThread::~TRVSplashThread()
{
    {
        // Both steps are needed under one lock. If the window exists, the message closes it; if
        // not, Post does nothing and CreateSplashWindow later sees terminated and creates none.
        const std::lock_guard guard(impl_->guardian);
        impl_->terminated = true;
        impl_->Post(impl_->closeAtom);
    }
    // The lock must be released by now: the splash thread takes guardian on its way out, so
    // joining while holding it would never return.
    impl_->thread.join();
}

const std::string& TRVSplashThread::WindowClassName() const
{
    // Needs no lock, as the name does not change after the constructor.
    return impl_->className;
}

void TRVSplashThread::ShowStatusMessage(const std::string& msg)
{
    std::unique_lock guard(impl_->guardian);
    impl_->statusMessage = msg;
    // Also the way out when no status bar was asked for or the thread has ended, so these cases do
    // not wait.
    if (!impl_->statusbar) {
        return;  // the bar takes it when it is created
    }
    const std::uint64_t request = ++impl_->statusRequested;
    impl_->Post(impl_->statusAtom);
    // Waiting releases guardian, which the splash thread needs to take the text. The test is ">="
    // because one painting can answer several requests, and finished ends the wait when the window
    // goes away before painting.
    impl_->statusTaken.wait_for(guard, StatusWait,
                                [this, request] { return impl_->statusShown >= request || impl_->finished; });
}

void TRVSplashThread::UpdateContent(const TSplashBitmap& image)
{
    const std::lock_guard guard(impl_->guardian);
    // The copy is kept even while there is no window; the first expose event then paints it.
    // Unlike ShowStatusMessage this does not wait for the painting. A repaint leaves the size of
    // the window as it was created.
    impl_->surface = image;
    impl_->Post(impl_->updateAtom);
}

// ---------------------------------------------------------------------------------------------

void TRVSplashThread::Impl::Post(xcb_atom_t type)
{
    if (!conn || !wnd) {
        return;
    }
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = wnd;
    event.type = type;
    // With an empty event mask the server delivers the message to the client that created the
    // window, which is the splash thread's connection, whatever events that window selects.
    xcb_send_event(conn, 0, wnd, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    // Without the flush the message could stay in the output buffer while the splash thread sleeps
    // in xcb_wait_for_event.
    xcb_flush(conn);
}

void TRVSplashThread::Impl::Execute()
{
    int screenNumber = 0;
    // xcb_connect returns an object even when it fails, so the error has to be asked for, and the
    // object is disconnected below in both cases.
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (!xcb_connection_has_error(c)) {
        // An exception that left the thread function would end the whole program, so it is
        // reported here and the cleanup below still runs.
        try {
            Run(c, screenNumber);
        } catch (const std::exception& e) {
            ReportError(e);
        }
    }
    {
        // Clearing conn under the lock before disconnecting keeps Post from using a connection
        // that is being freed. Setting finished here covers a failed connection too.
        const std::lock_guard guard(guardian);
        conn = nullptr;
        wnd = 0;
        statusbar = 0;
        finished = true;
    }
    statusTaken.notify_all();
    // Closing the connection also makes the server free what the thread created there, such as the
    // font, the graphics context and a window that is still open.
    xcb_disconnect(c);
}

void TRVSplashThread::Impl::Run(xcb_connection_t* c, int screenNumber)
{
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // The display name may select a screen other than the first: number 1 takes one step, to the
    // second root. The screen data belongs to the connection and is valid until it is
    // disconnected.
    for (int i = 0; i < screenNumber && it.rem; ++i) {
        xcb_screen_next(&it);
    }
    screen = it.data;
    if (!screen) {
        return;
    }
    closeAtom = Atom(c, "_KELVARA_SPLASH_CLOSE");
    statusAtom = Atom(c, "_KELVARA_SPLASH_STATUS");
    updateAtom = Atom(c, "_KELVARA_SPLASH_UPDATE");

    font = xcb_generate_id(c);
    xcb_open_font(c, font, 5, "fixed");
    if (XcbReply<xcb_query_font_reply_t> info{xcb_query_font_reply(c, xcb_query_font(c, font), nullptr)}) {
        fontAscent = info->font_ascent;
        fontHeight = info->font_ascent + info->font_descent;
    }
    // Needs the atoms and the font measures from above: other threads may post as soon as the
    // window is published, and the height of the status bar follows from the font.
    CreateSplashWindow(c);
    if (!wnd) {
        return;  // hidden before the window existed
    }

    bool destroyed = false;
    while (!destroyed) {
        XcbReply<xcb_generic_event_t> event(xcb_wait_for_event(c));
        if (!event) {
            break;  // the connection is gone
        }
        // The top bit marks events sent by a client, as those from Post are. Without the mask they
        // would not match XCB_CLIENT_MESSAGE.
        switch (event->response_type & 0x7F) {
        case XCB_EXPOSE:
            // The server reports uncovered areas in a series, with count telling how many follow.
            // Painting at the last one draws everything once. The status bar selects exposures
            // too, so uncovering it also leads here.
            if (reinterpret_cast<xcb_expose_event_t*>(event.get())->count == 0) {
                Paint(c);
            }
            break;
        case XCB_BUTTON_PRESS:
        case XCB_MOTION_NOTIFY:
        case XCB_BUTTON_RELEASE:
            Drag(c, event.get());
            break;
        case XCB_CLIENT_MESSAGE: {
            const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event.get());
            if (message->type == closeAtom) {
                // This does not leave the loop itself; the server answers with a destroy
                // notification for the window, and that ends it.
                xcb_destroy_window(c, wnd);  // WM_CLOSE
                xcb_flush(c);
            } else if (message->type == statusAtom) {
                TakeStatusMessage(c);
            } else if (message->type == updateAtom) {
                Paint(c);
            }
            break;
        }
        case XCB_DESTROY_NOTIFY:
            destroyed = reinterpret_cast<xcb_destroy_notify_event_t*>(event.get())->window == wnd;
            break;
        // Errors of unchecked requests arrive here as well, with type 0, and are ignored.
        default:
            break;
        }
    }
}

void TRVSplashThread::Impl::CreateSplashWindow(xcb_connection_t* c)
{
    int width = 0, height = 0;
    {
        // The lock is held only to read the size, so the round trips for centring below do not
        // block the other threads.
        const std::lock_guard guard(guardian);
        width = surface.Width + 2 * Edge;
        height = surface.Height + 2 * Edge;
    }
    if (useStatusbar) {
        // Three pixels above and three below the text: a font height of 13 gives 13 + 2 + 4 = 19.
        // A picture 300 high then needs a window of 300 + 4 + 19 = 323.
        barHeight = fontHeight + 2 * BorderWidth + 4;
        height += barHeight;
    }
    int x = originX, y = originY;
    if (center) {
        CenterWindow(c, width, height, x, y);
    }

    const xcb_font_t cursorFont = xcb_generate_id(c);
    xcb_open_font(c, cursorFont, 6, "cursor");
    const xcb_cursor_t cursor = xcb_generate_id(c);
    // In the cursor font each shape is followed by its mask, hence CursorWatch + 1. The colours
    // are black on white.
    xcb_create_glyph_cursor(c, cursor, cursorFont, cursorFont, CursorWatch, CursorWatch + 1, 0, 0, 0, 0xFFFF, 0xFFFF,
                            0xFFFF);

    // Held to the end of the method, so that the test of terminated and the publishing of wnd are
    // one step for the destructor. CreateStatusBar relies on this lock as well.
    const std::lock_guard guard(guardian);
    if (terminated) {
        return;
    }
    const xcb_window_t window = xcb_generate_id(c);
    // The values must follow the order of the mask bits: background, events, cursor. The structure
    // events bring the destroy notification that ends the loop in Run.
    const std::uint32_t values[] = {
        screen->white_pixel,
        XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
            XCB_EVENT_MASK_BUTTON_MOTION | XCB_EVENT_MASK_STRUCTURE_NOTIFY,
        cursor};
    const xcb_void_cookie_t cookie = xcb_create_window_checked(
        c, XCB_COPY_FROM_PARENT, window, screen->root, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
        static_cast<std::uint16_t>(std::max(width, 1)), static_cast<std::uint16_t>(std::max(height, 1)), 0,
        XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK | XCB_CW_CURSOR,
        values);
    // Waits for the server's answer. When creation failed, wnd is still 0, and the exception goes
    // to Execute, which logs it.
    if (XcbReply<xcb_generic_error_t> error{xcb_request_check(c, cookie)}) {
        throw Exception("TRVSplashThread.CreateSplashWindow: CreateWindowEx failed");
    }
    // Only the ids are given up; the server keeps the cursor as long as the window uses it.
    xcb_free_cursor(c, cursor);
    xcb_close_font(c, cursorFont);

    // A captionless popup tool window that does not take the focus, above others when topmost.
    SetClass(c, window, className);
    // The properties from here on are set before the window is mapped, because a window manager
    // reads them when it first shows the window.
    const xcb_atom_t windowType = Atom(c, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t splashType = Atom(c, "_NET_WM_WINDOW_TYPE_SPLASH");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, windowType, XCB_ATOM_ATOM, 32, 1, &splashType);
    std::vector<xcb_atom_t> states{Atom(c, "_NET_WM_STATE_SKIP_TASKBAR")};
    if (topmost) {
        states.push_back(Atom(c, "_NET_WM_STATE_ABOVE"));
    }
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, Atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(states.size()), states.data());
    // The first element holds the flags; 2 says that the third element, the decorations, is valid.
    const std::uint32_t motifHints[5] = {2, 0, 0, 0, 0};  // decorations: none
    const xcb_atom_t motif = Atom(c, "_MOTIF_WM_HINTS");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, motif, motif, 32, 5, motifHints);
    const std::uint32_t wmHints[9] = {1, 0, 0, 0, 0, 0, 0, 0, 0};  // input: no
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, wmHints);
    // Size hints: the program's own position (USPosition | PPosition) and a fixed size.
    std::uint32_t sizeHints[18] = {1 | 4 | 16 | 32, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
                                   static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                                   static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                                   static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18,
                        sizeHints);

    gc = xcb_generate_id(c);
    const std::uint32_t gcValues[] = {screen->black_pixel, screen->white_pixel, font, 0};
    xcb_create_gc(c, gc, window, XCB_GC_FOREGROUND | XCB_GC_BACKGROUND | XCB_GC_FONT | XCB_GC_GRAPHICS_EXPOSURES,
                  gcValues);

    // From here on Post can reach the window once guardian is released. wnd must be set before
    // CreateStatusBar, which uses it as the parent.
    wnd = window;
    conn = c;
    if (useStatusbar) {
        CreateStatusBar(c);
    }
    // Mapped after the bar has been created, so both appear together. The expose events that
    // follow cause the first painting.
    xcb_map_window(c, window);
    xcb_flush(c);
}

// Under guardian.
void TRVSplashThread::Impl::CreateStatusBar(xcb_connection_t* c)
{
    const xcb_window_t bar = xcb_generate_id(c);
    const std::uint32_t values[] = {0xF0F0F0, XCB_EVENT_MASK_EXPOSURE};
    const xcb_void_cookie_t cookie = xcb_create_window_checked(
        c, XCB_COPY_FROM_PARENT, bar, wnd, Edge, static_cast<std::int16_t>(Edge + surface.Height),
        static_cast<std::uint16_t>(std::max(surface.Width, 1)), static_cast<std::uint16_t>(barHeight), 0,
        XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    // The main window is already published when this throws. Unwinding releases guardian, and
    // Execute then clears the handles and disconnects.
    if (XcbReply<xcb_generic_error_t> error{xcb_request_check(c, cookie)}) {
        throw Exception(Format("Cannot create the status bar (X error %d)", {int(error->error_code)}));
    }
    SetClass(c, bar, StatusBarClass);
    // A status text that came before the bar is shown now.
    SetText(c, bar, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, statusMessage);
    xcb_map_window(c, bar);
    // From now on ShowStatusMessage posts its text and waits, instead of only storing it.
    statusbar = bar;
}

void TRVSplashThread::Impl::CenterWindow(xcb_connection_t* c, int width, int height, int& x, int& y)
{
    // The desktop's work area, with its own origin (a panel on the left or top moves it).
    int areaX = 0, areaY = 0, areaWidth = screen->width_in_pixels, areaHeight = screen->height_in_pixels;
    // The property has four numbers for each desktop, and the first four are read. If they are
    // missing or shorter than 16 bytes, the whole screen counts as the area.
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(c, 0, screen->root, Atom(c, "_NET_WORKAREA"), XCB_ATOM_CARDINAL, 0, 4);
    if (XcbReply<xcb_get_property_reply_t> reply{xcb_get_property_reply(c, cookie, nullptr)}) {
        if (reply->format == 32 && xcb_get_property_value_length(reply.get()) >= 16) {
            const auto* area = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
            areaX = static_cast<int>(area[0]);
            areaY = static_cast<int>(area[1]);
            areaWidth = static_cast<int>(area[2]);
            areaHeight = static_cast<int>(area[3]);
        }
    }
    // With an area of 1860 x 1080 at (60, 0), a window of 404 x 323 goes to x = 60 + 728 = 788 and
    // y = 378.
    x = areaX + (areaWidth - width) / 2;
    y = areaY + (areaHeight - height) / 2;
}

void TRVSplashThread::Impl::Paint(xcb_connection_t* c)
{
    const xcb_setup_t* setup = xcb_get_setup(c);
    int bitsPerPixel = 0;
    // The root depth does not tell how many bits a pixel takes in an image; depth 24 is commonly
    // stored in 32. The pixels are sent as they lie in memory, so the picture is drawn only for 32
    // bits in little-endian order.
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f)) {
        if (f.data->depth == screen->root_depth) {
            bitsPerPixel = f.data->bits_per_pixel;
        }
    }
    {
        const std::lock_guard guard(guardian);
        // The edge around the picture.
        const std::uint32_t grey = 0x808080;
        xcb_change_gc(c, gc, XCB_GC_FOREGROUND, &grey);
        // An X rectangle outline covers one pixel more than its width and height, hence the - 1: a
        // picture 400 wide gives 403 and an outline 404 pixels across, the full window width.
        const xcb_rectangle_t outer{0, 0, static_cast<std::uint16_t>(surface.Width + 2 * Edge - 1),
                                    static_cast<std::uint16_t>(surface.Height + 2 * Edge - 1)};
        xcb_poly_rectangle(c, wnd, gc, 1, &outer);

        // The picture, in strips that fit the server's request size.
        if (bitsPerPixel == 32 && surface.Width > 0 && surface.Height > 0 &&
            setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) {
            const std::size_t rowBytes = static_cast<std::size_t>(surface.Width) * 4;
            // The limit is counted in units of 4 bytes, and 64 bytes are left for the request's
            // header. With a limit of 65535 units and a picture 400 wide, 262076 / 1600 gives 163
            // rows, so 300 rows go out as 163 and 137.
            const std::size_t maxBytes = static_cast<std::size_t>(xcb_get_maximum_request_length(c)) * 4 - 64;
            const int rowsPerStrip = std::max(1, static_cast<int>(maxBytes / rowBytes));
            for (int row = 0; row < surface.Height; row += rowsPerStrip) {
                const int rows = std::min(rowsPerStrip, surface.Height - row);
                xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, wnd, gc, static_cast<std::uint16_t>(surface.Width),
                              static_cast<std::uint16_t>(rows), Edge, static_cast<std::int16_t>(Edge + row), 0,
                              screen->root_depth, static_cast<std::uint32_t>(rowBytes * rows),
                              reinterpret_cast<const std::uint8_t*>(surface.Pixels.data() +
                                                                    static_cast<std::size_t>(row) * surface.Width));
            }
        }
    }
    // Called after the block above has released guardian, because it takes the lock itself.
    PaintStatusBar(c);
    xcb_flush(c);
}

void TRVSplashThread::Impl::PaintStatusBar(xcb_connection_t* c)
{
    std::string text;
    int width = 0;
    {
        const std::lock_guard guard(guardian);
        if (!statusbar) {
            return;
        }
        // Core fonts speak Latin-1; other characters show as "?".
        text = platform::TEncoding::GetEncoding(Latin1CodePage).GetBytes(statusMessage).substr(0, 255);
        // Text and width are copied so that the drawing below runs without the lock.
        width = surface.Width;
    }
    // Zero width and height mean up to the far edges. The first 0 asks for no expose events, which
    // would otherwise lead back to Paint.
    xcb_clear_area(c, 0, statusbar, 0, 0, 0, 0);
    const std::uint32_t grey = 0xA0A0A0;
    xcb_change_gc(c, gc, XCB_GC_FOREGROUND, &grey);
    const xcb_point_t line[] = {{0, 0}, {static_cast<std::int16_t>(width), 0}};
    xcb_poly_line(c, XCB_COORD_MODE_ORIGIN, statusbar, gc, 2, line);
    const std::uint32_t colours[] = {screen->black_pixel, 0xF0F0F0};
    xcb_change_gc(c, gc, XCB_GC_FOREGROUND | XCB_GC_BACKGROUND, colours);
    // The length is a single byte in the protocol, which is why the text was cut to 255. The
    // vertical position is the baseline: with an ascent of 10 it is 1 + 2 + 10 = 13.
    xcb_image_text_8(c, static_cast<std::uint8_t>(text.size()), statusbar, gc, 4,
                     static_cast<std::int16_t>(BorderWidth + 2 + fontAscent), text.c_str());
}

void TRVSplashThread::Impl::TakeStatusMessage(xcb_connection_t* c)
{
    std::uint64_t request = 0;
    {
        const std::lock_guard guard(guardian);
        // Noted before painting. If request 4 arrives while 3 is being painted, statusShown
        // becomes 3, and the caller of 4 goes on waiting for its own message.
        request = statusRequested;
        if (statusbar) {
            SetText(c, statusbar, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, statusMessage);
        }
    }
    PaintStatusBar(c);
    xcb_flush(c);
    {
        // Locked again only after the flush, so a caller is released once the drawing requests
        // have been sent. PaintStatusBar in between needs guardian free.
        const std::lock_guard guard(guardian);
        statusShown = request;
    }
    statusTaken.notify_all();
}

// Any point of the picture drags the window, as a caption would.
void TRVSplashThread::Impl::Drag(xcb_connection_t* c, const xcb_generic_event_t* event)
{
    switch (event->response_type & 0x7F) {
    case XCB_BUTTON_PRESS: {
        const auto* press = reinterpret_cast<const xcb_button_press_event_t*>(event);
        if (press->detail != 1 || press->event != wnd) {
            return;
        }
        // The window manager may have moved the window since it was created, so its present
        // position on the root is asked for. Without an answer no drag begins.
        XcbReply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, wnd, screen->root, 0, 0), nullptr));
        if (!origin) {
            return;
        }
        dragging = true;
        dragPointerX = press->root_x;
        dragPointerY = press->root_y;
        dragWindowX = origin->dst_x;
        dragWindowY = origin->dst_y;
        // Keeps motion and release coming to the window when the pointer gets ahead of it and
        // leaves it.
        xcb_grab_pointer(c, 0, wnd, XCB_EVENT_MASK_BUTTON_MOTION | XCB_EVENT_MASK_BUTTON_RELEASE,
                         XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, press->time);
        xcb_flush(c);
        return;
    }
    case XCB_MOTION_NOTIFY: {
        if (!dragging) {
            return;
        }
        const auto* motion = reinterpret_cast<const xcb_motion_notify_event_t*>(event);
        // Root coordinates are used because those relative to the window shift as it moves. A
        // window at (100, 50), pressed at (130, 70) and dragged to (150, 65), goes to (120, 45).
        // Negative positions survive the cast, as the server reads them as signed 16-bit values.
        const std::uint32_t position[] = {static_cast<std::uint32_t>(dragWindowX + motion->root_x - dragPointerX),
                                          static_cast<std::uint32_t>(dragWindowY + motion->root_y - dragPointerY)};
        xcb_configure_window(c, wnd, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, position);
        xcb_flush(c);
        return;
    }
    case XCB_BUTTON_RELEASE:
        // A release without a drag, such as that of another button, must not end a grab that was
        // not made here.
        if (dragging) {
            dragging = false;
            xcb_ungrab_pointer(c, reinterpret_cast<const xcb_button_release_event_t*>(event)->time);
            xcb_flush(c);
        }
        return;
    default:
        return;
    }
}

}  // namespace kelvara
