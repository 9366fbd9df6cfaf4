// What the main window's source files share; not part of its interface.
#pragma once

#include <QString>

#include <string>

namespace kelvara {

inline QString Q(const std::string& s)
{
    return QString::fromStdString(s);
}

}  // namespace kelvara
