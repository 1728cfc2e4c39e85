// How Windows reads the names in a path, done by the program itself. Files are opened with the
// \\?\ form of their full path, which works at any length but skips that reading; so the program
// refuses and rewrites names exactly as Windows does for a short path, and a long path behaves
// as a short one.
#pragma once

#include <string>
#include <string_view>

namespace unzrp {

// True for a name that Windows has taken for a device, whatever the folder: CON, PRN, AUX, NUL,
// CONIN$, CONOUT$, COM0-COM9, LPT0-LPT9 and COM or LPT followed by a superscript 1, 2 or 3, in
// any case, as the part before the first dot with its trailing dots and spaces removed
// ("AUX.DAT", "com1 .txt", "LPT\u00B2"). Windows 11 no longer takes most of them for devices,
// and then makes files of them that other programs cannot open: either way none is written.
bool NamesDevice(std::wstring_view component);

// True for a name holding a character that no Windows file name may hold: < > : " / \ | ? * or
// a control character. The file system would refuse each of them, or read it as something else.
bool HoldsReservedCharacter(std::wstring_view component);

// The \\?\ form of `folder` and, beneath it, `relative`. `folder` is a full path ("C:\x",
// "\\server\share\x", either slash) or already in that form, which is then taken as it stands.
// Everything else is read as Windows reads a short path: "/" and "\" both separate, empty
// components and "." count for nothing, ".." goes back one component (never past the root, and
// in `relative` never into `folder`), every component but the last loses one trailing dot and
// the last one all its trailing dots and spaces. Empty when `folder` is not a full path.
std::wstring LongPathForm(std::wstring_view folder, std::wstring_view relative = {});

// The \\?\ form of a path given as UTF-8 text; one that is not a full path is first made one
// from the working folder, by the system. Empty when there is none.
std::wstring LongPathOf(const std::string& path);

}  // namespace unzrp
