// What the files of the GTK module share among themselves; nothing of it leaves the module.
#pragma once

#include <gtk/gtk.h>

#include "platform/dialogs/gtk_dialogs.h"

namespace unzrp_gtk {

// Keeps one of the module's windows in front of other windows and hands it the keyboard once it
// is on screen: the program has no window of its own to lend it.
void BringForward(GtkWindow* window);

// A closed dialog stays on screen until the events that remove it have been handled.
void HandlePendingEvents();

// A modal chooser; the chosen path (GLib's memory) or null when the user cancels.
char* Choose(const UnzrpGtkChooser* asked);

}  // namespace unzrp_gtk
