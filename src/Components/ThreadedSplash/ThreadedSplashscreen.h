// A splash window that keeps painting while the main thread is busy: a captionless popup showing a
// picture (and optionally a one-line status bar), owned by a thread of its own with its own display
// connection. Widgets cannot live off the GUI thread, so the window is drawn with X directly.
// Without a display it shows nothing and does no harm.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kelvara {

// A picture: Width x Height pixels, row by row, each 0x00RRGGBB.
struct TSplashBitmap {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Pixels;

    TSplashBitmap() = default;
    TSplashBitmap(int width, int height, std::uint32_t colour = 0xFFFFFF)
        : Width(width), Height(height), Pixels(static_cast<std::size_t>(width) * height, colour)
    {
    }
    std::uint32_t& at(int x, int y) { return Pixels[static_cast<std::size_t>(y) * Width + x]; }
};

class TRVSplashThread;

class TRVThreadedSplashscreen {
public:
    TRVThreadedSplashscreen();
    TRVThreadedSplashscreen(const TRVThreadedSplashscreen&) = delete;
    TRVThreadedSplashscreen& operator=(const TRVThreadedSplashscreen&) = delete;
    // Hides the window when shown.
    ~TRVThreadedSplashscreen();

    // Position, centring, z-order and status bar are taken when the window is shown.
    int Left() const { return FLeft; }
    void SetLeft(int value) { FLeft = value; }
    int Top() const { return FTop; }
    void SetTop(int value) { FTop = value; }
    bool Center() const { return FCenter; }
    void SetCenter(bool value) { FCenter = value; }
    bool Topmost() const { return FTopmost; }
    void SetTopmost(bool value) { FTopmost = value; }
    bool UseStatusbar() const { return FUseStatusbar; }
    void SetUseStatusbar(bool value) { FUseStatusbar = value; }

    // Assigning copies the picture; while shown it is repainted at once.
    const TSplashBitmap& Image() const { return FImage; }
    void SetImage(const TSplashBitmap& image);

    bool Visible() const { return FVisible; }
    void SetVisible(bool value) { value ? Show() : Hide(); }

    // Starts the thread that opens the window; nothing when already shown. A thread that cannot be
    // started leaves the window hidden and raises.
    void Show();
    // Closes the window and ends its thread; nothing when hidden.
    void Hide();
    // The status bar's text; ignored without a status bar or while hidden.
    void ShowStatusMessage(const std::string& msg);

private:
    std::unique_ptr<TRVSplashThread> FShowThread;
    bool FUseStatusbar = false;
    bool FTopmost = false;
    bool FCenter = false;
    bool FVisible = false;
    std::int32_t FTop = 0;
    std::int32_t FLeft = 0;
    TSplashBitmap FImage;
};

}  // namespace kelvara
