// Names from the file system as a pack stores them: composed (Unicode's NFC), so that a name a
// system keeps decomposed, "E" followed by U+0301 COMBINING ACUTE ACCENT, is stored as the one
// ISO 8859-1 character "É" that unzrp writes back.
//
// A pack stores ISO 8859-1 alone, so only the compositions that end in it matter: the letters
// U+00C0 to U+00FF that are a base letter and one combining mark, and the few characters that
// NFC replaces by ISO 8859-1 text (U+212B ANGSTROM SIGN by "Å", say). Those are a table here,
// checked against the Unicode Character Database by the tests: a whole normalisation library
// (ICU) would be megabytes linked into zrp for 61 code points. Text that is not ISO 8859-1 once
// composed is left for EncodeName to refuse.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace unzrp::zrp {

// The UTF-8 text composed as far as ISO 8859-1 goes; none when it is not valid UTF-8.
std::optional<std::string> ComposedName(std::string_view utf8);

}  // namespace unzrp::zrp
