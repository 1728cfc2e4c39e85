// The GTK 3 dialogs live in a module of their own, unzrp-gtk.so, so that the program itself never
// links GTK: a console run does not pay for loading it, and the program starts where GTK is not
// installed at all. OpenDialogs opens the module only when a display is named.
//
// The program carries its own copy of the C++ runtime, and GTK may load the system's, so what
// passes between the program and the module is plain C: one exported function that hands out a
// table of C functions. No C++ type, allocation or exception crosses. A text the module returns
// was allocated by the module and goes back to it through `freeText`. The module and the program
// come in separate packages, so the table is versioned: a module that does not speak the
// caller's version answers null, and the program falls back to the console dialogs.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

#define UNZRP_GTK_MODULE_FILE "unzrp-gtk.so"
#define UNZRP_GTK_OPEN_SYMBOL "UnzrpGtkDialogsOpen"
#define UNZRP_GTK_DIALOGS_VERSION 3

enum UnzrpGtkChooserKind { UNZRP_GTK_OPEN_FILE, UNZRP_GTK_SAVE_FILE, UNZRP_GTK_SELECT_FOLDER };

// What a chooser shows; every text is UTF-8.
struct UnzrpGtkChooser {
  enum UnzrpGtkChooserKind kind;
  const char* title;
  const char* startFolder;  // the folder shown first; empty or missing: the home folder
  const char* initialPath;  // preselected unless empty
};

// How far the writing has come; every text is UTF-8.
struct UnzrpGtkProgress {
  const char* pack;      // the pack's path
  const char* folder;    // the folder the entries are written into
  const char* entry;     // the entry whose data is being read
  const char* position;  // "entry 3 of 128"
  double fraction;       // of all the data, 0 to 1
};

// The end of a run that skipped entries; every text is UTF-8.
struct UnzrpGtkSummary {
  const char* text;    // what was written where, and what was skipped
  const char* folder;  // the chosen folder, a local path
  int offersFolders;   // nonzero: a button makes the missing folders
};

// A failure, or a file that is no pack; every text is UTF-8.
struct UnzrpGtkFailure {
  const char* text;
  const char* folder;  // where entries were written before it, or empty
};

#define UNZRP_GTK_MAKE_FOLDERS 1

// The window of progress, opaque to the program.
struct UnzrpGtkProgressWindow;

struct UnzrpGtkDialogs {
  // A modal chooser. Returns the chosen path, to be given back to freeText, or null when the
  // user cancels.
  char* (*choose)(const struct UnzrpGtkChooser* chooser);
  // A modal error message titled "unzrp" with its text, a button that closes it and, where a
  // folder is given, one that opens it. Returns once the user has closed it.
  void (*showFailure)(const struct UnzrpGtkFailure* failure);
  // Frees a text that choose returned; null is allowed.
  void (*freeText)(char* text);
  // Puts up a small window titled "unzrp" with no button, on screen until closeProgress: the
  // pack, the folder, the entry, its place among all and a bar with the share of the data done.
  // In plain C, () would leave the arguments open.
  struct UnzrpGtkProgressWindow* (*openProgress)(void);  // NOLINT(modernize-redundant-void-arg)
  // Brings the window up to date, handles the events that wait, and returns at once.
  void (*showProgress)(struct UnzrpGtkProgressWindow* window,
                       const struct UnzrpGtkProgress* progress);
  // Takes the window off the screen and frees it.
  void (*closeProgress)(struct UnzrpGtkProgressWindow* window);
  // A modal window titled "unzrp" showing the summary's text, with a button that opens its
  // folder in the desktop's file manager, one that makes the missing folders where offered, and
  // one that closes the window. Returns UNZRP_GTK_MAKE_FOLDERS when the folders are asked for,
  // 0 once it is closed.
  int (*showSummary)(const struct UnzrpGtkSummary* summary);
};

// The one function the module exports, under UNZRP_GTK_OPEN_SYMBOL; the program finds it with
// dlsym and never links it. Starts GTK on the display named by the environment and returns the
// module's table, or null when no display can be opened or the module does not speak `version`.
// Prints nothing either way. The table and the module stay until the process ends: GTK cannot be
// unloaded once started.
const struct UnzrpGtkDialogs* UnzrpGtkDialogsOpen(int version);

#ifdef __cplusplus
}
#endif
