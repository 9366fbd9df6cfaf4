// The maker's application identifiers and the running program's own, which the settings class
// registered as "TSettings" knows: the settings unit installs the hook when it initialises, since
// this layer lies below the settings documents.
#pragma once

#include <cstdint>

namespace kelvara {

enum TQuorvaneApplication : std::uint8_t {
    qvaCurrent = 0,  // the running program
    qvaLintrove = 3,
    qvaKelvara = 10,
    qvaKelvaraAddin = 11,
};

using TGetApplicationIDProc = TQuorvaneApplication (*)();
// Answers the running program's identifier; empty until the settings unit fills it.
extern TGetApplicationIDProc GetCurrentApplicationIDProc;

// The running program's identifier. An assertion failure when the hook is empty or answers qvaCurrent.
TQuorvaneApplication CurrentApplicationID();
// application, or the running program's identifier for qvaCurrent.
TQuorvaneApplication ActualApplicationID(TQuorvaneApplication application);

}  // namespace kelvara
