// The program's own help picture, a white question mark on a blue disc: the help panel's picture
// and the help command's icon in the menu and on the tool bar (the style's help icon is missing
// from many desktops' themes).
#pragma once

#include <QIcon>
#include <QPixmap>

class QFont;

namespace kelvara {

// The picture size pixels square, the mark in the bold of font.
QPixmap HelpPicture(const QFont& font, int size);
// The picture at the sizes menus and tool bars ask for.
QIcon HelpIcon(const QFont& font);

}  // namespace kelvara
