// The chart program's product name for the data folder.
#pragma once

namespace kelvara {

// Unit initialisation: installs "Kelvara" as the product name, unconditionally.
void DataFileLocator_KVRInitialization();

}  // namespace kelvara
