// The framework's windows as the add-in's commands open them (AddinWindows.h), and the add-in's
// windows when its library is to end its units.
#pragma once

namespace kelvara {

// Installs the About box, the update dialog and the language dialog for the add-in's commands.
void InstallAddinWindows();

// Whether a modal window is open, the add-in's or the host's: the code that opened it waits in a
// nested event loop, and the add-in's may be below it on the stack. The library then answers that
// it cannot be unloaded; the host asks again later.
bool ModalWindowOpen();

// Closes and frees every top-level window of a class of the add-in library that is still open, or
// closed and not yet freed: the update dialog above all, which has no owner and outlives the
// command that opened it. Runs before the library's units end, while what closing a window needs
// (the identity, the form placement, the log) still runs.
void CloseAddinWindows();

}  // namespace kelvara
