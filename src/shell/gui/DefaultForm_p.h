// What the main window's source files share; not part of its interface.
#pragma once

#include <QString>

#include <string>

namespace kelvara {

inline QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

// A text shown as it stands in a menu: each "&" doubled, so that none marks a shortcut key
// ("R&D team.kvr" would show as "RD team.kvr" with the D underlined).
inline QString MenuText(QString text)
{
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}

}  // namespace kelvara
