/*
 * Maps face ids to ribbon image names and paints icon files from the Qt resources onto button
 * bitmaps. ResourceToBitmap reads a resource, asks LoadIconForSize for one size, retries with the
 * whole file if that fails, and draws the result. LoadIconForSize reads the icon directory itself,
 * picks an entry and hands Qt a rebuilt file with that image alone, so Qt has nothing left to
 * choose. Output images are assigned only on success, which lets callers test for a null image.
 */
#include "CommonOLK/ButtonPictures.h"

#include <optional>
#include <utility>

#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include "Common/Logging.h"
#include "platform/Conversions.h"
#include "platform/Exception.h"
#include "platform/Registry.h"
#include "platform/SystemMetrics.h"
#include "platform/TextCase.h"

namespace kelvara {

std::string FaceIDToRibbonMSO(int faceId)
{
    static constexpr std::pair<int, const char*> kImages[] = {
        {3, "SaveAttachments"}, {23, "FileOpen"}, {32, "Folder"},   {37, "Repeat"},           {47, "Help"},
        {478, "Delete"},        {487, "Info"},    {611, "ControlsGallery"}, {2083, "ViewOnlineConnection"},
    };
    if (faceId == 0)
        return {};
    std::string name;
    for (const auto& [id, image] : kImages) {
        if (id == faceId)
            name = image;
    }
    if (name.empty())
        LogInfo("!!!!!!!!!!!!! not implemented FaceIDToRibbonMSO for " + std::to_string(faceId));
    // Reached for unknown ids too, which then log an empty name after the "not implemented" line.
    LogFmt("  mapping face id %d to imageMso %s", {faceId, name});
    return name;
}

namespace {

constexpr std::size_t kHeaderSize = 6;
constexpr std::size_t kEntrySize = 16;

// Reads count bytes, lowest first, by walking down from the highest: 10 01 (hex) gives 0x0110, or
// 272. Callers check the range beforehand, and count must not exceed 4. Without the unsigned cast,
// a byte from 0x80 up could sign-extend and spoil the higher bits.
std::uint32_t Little(std::string_view bytes, std::size_t at, int count)
{
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// One image's entry of the icon directory. A width or height byte of 0 means 256.
struct TIconEntry {
    explicit TIconEntry(std::string_view entry)
        : width(Side(Little(entry, 0, 1))),
          height(Side(Little(entry, 1, 1))),
          bitCount(Little(entry, 6, 2)),
          imageSize(Little(entry, 8, 4)),
          imageOffset(Little(entry, 12, 4))
    {
    }
    static int Side(std::uint32_t byte) { return byte == 0 ? 256 : static_cast<int>(byte); }

    int width;
    int height;
    std::uint32_t bitCount;
    std::uint32_t imageSize;
    std::uint32_t imageOffset;
};

// Always returns false, so a caller can log and fail in one return statement.
bool Refuse(const std::string& reason)
{
    Log("icon file refused: " + reason, lvWarning);
    return false;
}

bool DecodeIcon(const QByteArray& iconFile, QImage& icon, const std::string& what)
{
    // Decoding goes into a local image, so a failure leaves the caller's icon untouched.
    QImage image;
    if (!image.loadFromData(iconFile, "ICO") || image.isNull())
        return Refuse(what + " does not decode as an image");
    icon = std::move(image);
    return true;
}

// The wanted width and height of the size selectors 1 to 4; none when selector 4 finds the
// user's window metrics without a "Shell Icon Size".
std::optional<std::pair<int, int>> WantedSize(int sizeSelector, std::uint32_t wish)
{
    using namespace platform;
    switch (sizeSelector) {
    case iconSystemSmall:
        return std::pair{GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON)};
    case iconSystem:
        return std::pair{GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)};
    case icon16:
        return std::pair{16, 16};
    default: {
        TRegistry registry(KEY_READ);
        registry.SetRootKey(HKEY_CURRENT_USER);
        // Without this key the wish supplies the size, width in its low byte and height in the
        // next: 0x2010 means 16 wide and 32 high, and 0 means 256 by 256.
        if (!registry.OpenKeyReadOnly("Control Panel\\desktop\\WindowMetrics"))
            return std::pair{TIconEntry::Side(wish & 0xFF), TIconEntry::Side((wish >> 8) & 0xFF)};
        if (!registry.ValueExists("Shell Icon Size"))
            return std::nullopt;
        const int size = StrToInt(registry.ReadString("Shell Icon Size"));
        return std::pair{size, size};
    }
    }
}

}  // namespace

bool LoadIconForSize(std::string_view iconFile, QImage& icon, int sizeSelector, std::uint32_t wish)
{
    if (sizeSelector == iconWholeFile)
        return DecodeIcon(QByteArray(iconFile.data(), static_cast<qsizetype>(iconFile.size())), icon, "the icon file");
    if (iconFile.size() < kHeaderSize)
        return Refuse(Format("%d bytes are too few for an icon directory", {iconFile.size()}));
    const std::uint32_t type = Little(iconFile, 2, 2);
    const std::uint32_t count = Little(iconFile, 4, 2);
    // These files fail without a log line, unlike damaged ones.
    if (count == 0 || (type != 0 && type != 1))
        return false;
    // The whole directory must lie in the file before any entry is read.
    if (iconFile.size() < kHeaderSize + count * kEntrySize)
        return Refuse(Format("the directory of %d images needs %d bytes, the file has %d",
                             {count, kHeaderSize + count * kEntrySize, iconFile.size()}));
    // Needs an index below count; the directory check above then keeps the entry inside the file.
    // Index 2 starts at 6 + 2 * 16 = 38.
    const auto entryAt = [&](std::uint32_t index) {
        return iconFile.substr(kHeaderSize + index * kEntrySize, kEntrySize);
    };

    std::optional<std::uint32_t> chosen;
    if (sizeSelector >= iconSystemSmall && sizeSelector <= iconShellSize) {
        const auto wanted = WantedSize(sizeSelector, wish);
        if (!wanted)
            return false;
        const std::uint32_t depth = wish & 0xFFFF;
        std::uint32_t bestBitCount = 0;
        for (std::uint32_t i = 0; i < count; ++i) {
            const TIconEntry entry(entryAt(i));
            if (entry.width != wanted->first || entry.height != wanted->second)
                continue;
            // An exact depth match wins even over a higher bit count and ends the search.
            // Otherwise the strict comparison keeps the first of equals: with depth 0 and matching
            // entries of 8, 32 and 32 bits, the second is chosen.
            if (!chosen || entry.bitCount > bestBitCount || entry.bitCount == depth) {
                chosen = i;
                bestBitCount = entry.bitCount;
            }
            if (entry.bitCount == depth)
                break;
        }
    } else if (sizeSelector == iconByIndex) {
        if (wish >= count)
            return false;
        chosen = wish;
    } else {
        // Comes after the directory checks, so a bad file returns false before an unsupported
        // selector can raise.
        RaiseNotImplemented();
    }
    if (!chosen)
        return false;

    // A file of the one chosen image: the header with count 1, the entry pointing just behind it.
    const std::string_view entry = entryAt(*chosen);
    const TIconEntry image(entry);
    const std::string what = Format("image %d of %d", {*chosen + 1, count});
    // Subtracting avoids a 32-bit sum that could wrap: offset 100 plus size 0xFFFFFFF0 would come
    // to 84 and pass. The first test keeps the subtraction from going below zero.
    if (image.imageOffset > iconFile.size() || image.imageSize > iconFile.size() - image.imageOffset)
        return Refuse(Format("%s lies outside the file (%d bytes at offset %d, the file has %d)",
                             {what, image.imageSize, image.imageOffset, iconFile.size()}));
    QByteArray single;
    single.reserve(static_cast<qsizetype>(kHeaderSize + kEntrySize + image.imageSize));
    single.append(iconFile.data(), 4).append("\1\0", 2);
    // The entry's first 12 bytes, image size included, stay as they are. Only the offset changes,
    // to 0x16 = 22, which is the 6-byte header plus one 16-byte entry.
    single.append(entry.data(), 12).append("\x16\0\0\0", 4);
    single.append(iconFile.data() + image.imageOffset, image.imageSize);
    return DecodeIcon(single, icon, what);
}

void ResourceToBitmap(std::string_view resourceName, QImage& bitmap, bool large)
{
    const std::string name(resourceName);
    // Qt resource paths are case-sensitive, so "Help" is looked up as "help.ico".
    QFile resource(QString::fromStdString(":/CommonOLK/pictures/" + AnsiLowerCase(name) + ".ico"));
    if (!resource.open(QIODevice::ReadOnly)) {
        LogInfo("..... !!!!!!!!!!!!!!! resource " + name + " not found !!!!!!!!");
        return;
    }
    const QByteArray data = resource.readAll();
    LogInfo("..... size = " + std::to_string(data.size()));
    // A view into data, which must stay alive and unchanged while the icon is loaded.
    const std::string_view iconFile(data.constData(), static_cast<std::size_t>(data.size()));
    QImage icon;
    const bool defaultLoading = !LoadIconForSize(iconFile, icon, large ? iconShellSize : icon16, 0);
    if (defaultLoading)
        LoadIconForSize(iconFile, icon, iconWholeFile, 0);
    LogFmt("..... width x height = %d x %d BigResolution = %s defaultLoading = %s",
           {icon.width(), icon.height(), large ? "True" : "False", defaultLoading ? "True" : "False"});
    if (icon.isNull())
        return;
    bitmap = QImage(icon.size(), QImage::Format_RGB32);
    // A new QImage holds undefined pixels and RGB32 has no transparency, so the fill must come
    // first; it shows through wherever the icon is transparent.
    bitmap.fill(QGuiApplication::palette().color(QPalette::Button));
    QPainter painter(&bitmap);
    painter.drawImage(0, 0, icon);
}

}  // namespace kelvara
