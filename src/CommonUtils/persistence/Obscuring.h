// Obscured values: texts kept out of plain sight in persistence files, and their text forms.
//   document-obscured  ObscureString(T): Base64 of the enciphered UTF-8 bytes
//   property-obscured  ObscureString(T + "_O") + "_O"
//   name form v1       Base64 of the ASCII bytes of the document- or property-obscured name
//   name form v2       the same over UTF-16LE bytes, every "=" replaced by "_" (usable in XML names)
// One pass phrase for the process (a setting); files written with one can only be read with it.
#pragma once

#include <string>
#include <string_view>

namespace kelvara {

inline constexpr std::string_view DefaultObscuringPassPhrase =
    "Vq2+Tm9&Hx4=Rb7^Lw1%Zc8#Pf5!Nd3@Gs6*Kj0?Ye2:Ua9;Io4<Qe7>Wr1~Xt5|Bn8-";
inline constexpr std::string_view ObscuredMarker = "_O";

std::string ObscuringPassPhrase();
// Set before documents are read or written (start-up, tests); the empty text restores the default.
void SetObscuringPassPhrase(std::string_view passPhrase);

std::string ObscureString(std::string_view text);
std::string UnobscureString(std::string_view obscured);

std::string PropertyObscureString(std::string_view text);
// Whether stored is exactly the property-obscured form of some text, and that text. Only a
// well-formed form is undone, so a plain text that merely ends in "_O" stays as it is.
bool TryUnobscureValue(std::string_view stored, std::string& text);
// Stored value text read as a named value: document obscured: UnobscureString; otherwise a
// property-obscured form is undone, and anything else is the text itself.
std::string ReadObscurableText(std::string stored, bool documentObscured);

// Name forms; propertyObscured picks the property-obscured form over the document-obscured one.
std::string ObscuredNameV1(std::string_view name, bool propertyObscured);
std::string ObscuredNameV2(std::string_view name, bool propertyObscured);

// The property name stored as a version-1 name record.
std::string DecodeObscuredName(std::string_view stored, bool documentObscured);
// The property name an element name stands for, given the entry it should belong to.
std::string DecodeElementName(std::string_view elementName, std::string_view propertyName,
                              bool propertyObscured, int version, bool documentObscured);

}  // namespace kelvara
