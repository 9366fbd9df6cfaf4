// The round-trip property of the document forms: a document that loads saves as XML, as binary and
// as compact XML, each save loads back to an equal object and saves again to the same bytes. The tests and the
// fuzz targets share it, so it needs no test framework.
#pragma once

#include "CommonUtils/persistence/SerializableObject.h"

#include <memory>
#include <string>

namespace kelvara::test {

// Where a document is loaded: a new object of the class its stream names, an existing fixture, or
// an existing file registry (whose file holds the items of other programs too).
enum class LoadInto { NamedClass, Fixture, Registry };

// The object the bytes hold; nothing when they hold nothing. Raises what the load raises.
std::unique_ptr<TSerializableObject> LoadDocument(const std::string& bytes, LoadInto into);

// The first difference between the two objects, property by property, named by its path; empty
// when they are equal (two NaNs are equal, 0 and -0 are not).
std::string ObjectDifference(const TSerializableObject& expected, const TSerializableObject& actual);

// Saves loaded in XML, in binary and in compact XML with and without the validation tree, loads
// each save back (as loaded was) and saves that again. Empty when every save loads back equal to
// loaded (by ObjectDifference and by Equals both ways) and saves again to the same bytes; else what
// went wrong, a save or load that raises included. A save that the writer refuses because its reader
// could not read it back (an assertion; in compact XML for the several reasons the layout names; in
// XML text that is not UTF-8, which a binary document may hold) is no difference.
std::string RoundTripDifference(TSerializableObject& loaded, LoadInto into);

}  // namespace kelvara::test
