// The record of a zone in the generated tables by its exact name: tests name the record they mean,
// rather than going through the database's case-insensitive search under test.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "kelvapp-addin/TZDBData.h"

namespace kelvara::test {

inline const tzdb::TZone& TableZone(std::string_view name)
{
    for (const tzdb::TZone& zone : tzdb::Zones) {
        if (zone.FName == name) return zone;
    }
    throw std::runtime_error("no zone " + std::string(name));
}

}  // namespace kelvara::test
