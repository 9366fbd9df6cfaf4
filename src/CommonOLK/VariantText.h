// Readable texts of automation variants for the add-in's debug log.
#pragma once

#include <string>

#include "olk/Variant.h"

namespace kelvara {

// "[empty]", "[null", "[dispatch]", "[array of 3 elements]", the value as text ... Never raises: a
// failure gives "[[<code> (<hex code>): <type name> - <message>]]".
std::string VariantToText(const olk::Variant& value, bool expandArrays);
// Without expansion " of <n> elements"; with it, CR LF and one line "  <indices>: <text>" per
// element, the last index varying fastest.
std::string VariantArrayToText(const olk::Variant& value, bool expandArrays);
// a when condition holds, else b.
inline olk::Variant VarIfThen(bool condition, const olk::Variant& a, const olk::Variant& b)
{
    return condition ? a : b;
}

}  // namespace kelvara
