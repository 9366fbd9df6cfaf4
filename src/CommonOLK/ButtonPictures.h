// The pictures of the add-in's command buttons: the ribbon image names that stand for Office face
// ids, the icon files the library carries (Qt resources under ":/CommonOLK/pictures/", one icon
// file per picture name), and the choice of one image of an icon file for a wanted size.
//
// The add-in module calls ResourceToBitmap with a command's bitmap name ("help", "about",
// "language2"); when the picture stays empty it falls back to FaceIDToRibbonMSO of the face id.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <QImage>

namespace kelvara {

// The ribbon image name (imageMso) of an Office face id; empty for 0 and for an id without one,
// which also logs a "not implemented" line.
std::string FaceIDToRibbonMSO(int faceId);

// Draws the icon picture of that name onto bitmap: the icon's image for the button's size (32 by
// 32 where the shell's icon size is, else the file's first image, when large; 16 by 16 otherwise)
// on the button-face colour, bitmap sized like the image. A name the library carries no picture
// for is logged and leaves bitmap as it was (empty for a new one).
void ResourceToBitmap(std::string_view resourceName, QImage& bitmap, bool large);

// Size selectors of LoadIconForSize.
inline constexpr int iconWholeFile = 0;    // the file as a whole: its first image
inline constexpr int iconSystemSmall = 1;  // the system's small icon size
inline constexpr int iconSystem = 2;       // the system's icon size
inline constexpr int icon16 = 3;           // 16 by 16
inline constexpr int iconShellSize = 4;    // the user's "Shell Icon Size", else the wish's first two bytes
inline constexpr int iconByIndex = 6;      // the image whose index is the wish

// Loads one image of the icon file iconFile into icon. For the sizes (selectors 1 to 4) it is the
// image of exactly that width and height with the highest bit count (the first on a tie), or the
// first of that size whose bit count is the wish's low 16 bits. False, leaving icon as it was, when
// the file is no icon file, has no image of that size or index, or is damaged (a directory or
// image outside the file, an image that does not decode); a damaged file is logged with the
// reason. Selector 5 and those above 6 raise ENotImplemented; an invalid "Shell Icon Size" raises
// EConvertError. The cost is linear in the file's size.
bool LoadIconForSize(std::string_view iconFile, QImage& icon, int sizeSelector, std::uint32_t wish);

}  // namespace kelvara
