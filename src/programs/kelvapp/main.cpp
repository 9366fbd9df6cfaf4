// The chart program's entry point: the Windows-named folders from XDG, the units in order, then
// (once it exists) the chart window.
#include <clocale>
#include <exception>
#include <iostream>

#include "platform/Exception.h"
#include "platform/FileVersion.h"
#include "platform/KnownFolders.h"
#include "platform/UnitInit.h"
#include "programs/kelvapp/KelvappUnits.h"

int main()
{
    using namespace kelvara;
    // Numbers are never read or written through the locale.
    std::setlocale(LC_NUMERIC, "C");
    try {
        platform::FillWindowsFoldersFromXdg();
        platform::UnitInitList units;
        AddKelvappUnits(units);
        units.initialize();
        std::cout << "kelvapp " << platform::BuildVersion().text()
                  << ": start-up ran; the chart window is not built yet." << std::endl;
        units.finalize();
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "kelvapp: " << ExceptionClassName(e) << ": " << e.what() << std::endl;
        return 1;
    }
}
