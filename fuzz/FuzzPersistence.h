// What the persistence fuzz targets share: the tests' persistent classes (every kind of property,
// and the class the seed documents hold), set up once by LLVMFuzzerInitialize in FuzzPersistence.cpp
// with every folder the code may write to in a fresh temporary root.
#pragma once

#include <string>

namespace kelvara::fuzz {

// Loads the bytes as a stream of any kind, into an existing fixture object and into an existing
// file registry (whose items of unknown classes must come back as they were stored). A failure
// must be an exception, never a crash; a document that loads must save as XML and binary and load
// back equal and save again to the same bytes (the round-trip property), else the target aborts
// with the difference.
void CheckDocument(const std::string& bytes);

}  // namespace kelvara::fuzz
