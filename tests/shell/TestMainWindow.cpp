/*
 * Registers TSettings with its note as a named property.
 */
#include "TestMainWindow.h"

namespace kelvara::test {

KELVARA_DEFINE_CLASS(TSettings, [](auto& c) { c.Property("note", &TSettings::note); })

}  // namespace kelvara::test
