// The framework's windows as the add-in's commands open them (AddinWindows.h).
#pragma once

namespace kelvara {

// Installs the About box, the update dialog and the language dialog for the add-in's commands.
void InstallAddinWindows();

}  // namespace kelvara
