// The GTK 3 dialogs live in a module of their own, unzrp-gtk.so, so that the program itself never
// links GTK: a console run does not pay for loading it, and the program starts where GTK is not
// installed at all. OpenDialogs opens the module only when a display is named and asks it for
// dialogs through the one C function below.
#pragma once

#include "platform/dialogs.h"

namespace unzrp {

inline constexpr const char* GTK_MODULE_FILE = "unzrp-gtk.so";
inline constexpr const char* GTK_FACTORY_SYMBOL = "UnzrpOpenGtkDialogs";

// Starts GTK on the display named by the environment and returns dialogs that the caller owns
// (delete through Dialogs), or null when no display can be opened. Prints nothing either way.
// The module stays loaded until the process ends: its code backs the returned object.
using OpenGtkDialogsFunction = Dialogs* (*)();

}  // namespace unzrp
