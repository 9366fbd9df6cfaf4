// What the persistence fuzz targets share: the tests' persistent classes (every kind of property,
// and the class the seed documents hold), set up once by LLVMFuzzerInitialize in FuzzPersistence.cpp.
#pragma once

#include <string>

#include "CommonUtils/SerializationTypes.h"

namespace kelvara::fuzz {

// Loads the bytes as a stream of any kind and into an existing fixture object, then writes each
// result back in the given mode. A failure must be an exception, never a crash.
void LoadStreamBothWays(const std::string& bytes, TSerializationMode mode);

}  // namespace kelvara::fuzz
