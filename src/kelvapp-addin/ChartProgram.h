// Starting the chart program with a sender as a new participant: the one call from the add-in to
// the chart program. The sender's name comes from an e-mail, so it travels as an argument of its
// own and can only ever be a name, never further switches.
#pragma once

#include <string>
#include <vector>

namespace kelvara {

// The chart program's file: "kelvapp" in the add-in's install folder when it is there, else in the
// chart program's install folder whether or not it is there. The current folder is never searched:
// a program planted there would run. Raises the install-folder lookup's errors (EAbort when the
// user gives up choosing a folder).
std::string FindChartProgram();

// The argument vector after the program: "/TZ=" + the offset text, "/NAME=" + the name with its
// control characters removed and cut at 255 characters.
std::vector<std::string> ChartProgramArguments(const std::string& AKelvapp, const std::string& ASenderName);

// Starts the chart program for the sender. A program that cannot be started is reported in an
// error dialog ('Error starting Kelvara chart program in "<file>".' and the system's reason); any
// other failure in a box captioned "Kelvara Error running chart program". Raises nothing.
void StartChartProgram(const std::string& AKelvapp, const std::string& ASenderName) noexcept;

}  // namespace kelvara
