// The two choosers of the GTK module. GtkFileChooserNative shows the desktop's own chooser
// through its portal where one runs, and GTK's chooser elsewhere; what follows about GTK's
// chooser does not apply to the desktop's.
//
// In GTK's chooser the path typed into its location field is the answer once it is taken, with
// Return or the accept button: as typed, with or without a separator at its end. Left to GTK, a
// folder typed with a "/" at its end (which completion adds to a folder's name by itself) is
// opened in the list instead, and what the list then selects, its one subfolder say, is taken;
// and GTK takes a typed answer only once it has looked the path up again, which makes the user
// wait a quarter to half a second for the next window. A path that names no file of the kind
// asked for (a folder in the open chooser, a mistyped name) is left to GTK, which opens the
// folder or says what is wrong; a row chosen in the list with nothing typed is GTK's answer.
#include <ctime>

#include "platform/dialogs/gtk_module.h"

namespace unzrp_gtk {
namespace {

// One chooser on screen and what became of it.
struct ChooserRun {
  GtkNativeDialog* native = nullptr;
  GtkFileChooserAction action = GTK_FILE_CHOOSER_ACTION_OPEN;
  bool ownChooser = false;  // GTK's own chooser ran, not the desktop's
  gchar* typed = nullptr;   // the answer taken from the location field
  guint end = 0;            // the source that takes the chooser off the screen
};

// GTK adds the working folder to the places beside the list, which is the program's own folder
// (the run starts there) and not one of the user's.
void RemoveProgramFolder(GtkFileChooser* chooser) {
  gchar* working = g_get_current_dir();
  if (g_strcmp0(working, g_get_home_dir()) != 0) {
    gtk_file_chooser_remove_shortcut_folder(chooser, working, nullptr);
  }
  g_free(working);
}

// GTK adds it again each time the chooser is mapped, which may come after the dialog is first
// found: it is removed again then.
void RemoveProgramFolderOnMap(GtkWidget* dialog, gpointer /*data*/) {
  RemoveProgramFolder(GTK_FILE_CHOOSER(dialog));
}

bool IsLocationField(GtkWidget* widget) {
  const GType fieldType = g_type_from_name("GtkFileChooserEntry");
  return fieldType != 0 && G_TYPE_CHECK_INSTANCE_TYPE(widget, fieldType) != FALSE;
}

// The location field on screen in `widget`, or null.
GtkEntry* LocationField(GtkWidget* widget) {
  if (IsLocationField(widget) && gtk_widget_get_mapped(widget) != FALSE) return GTK_ENTRY(widget);
  if (GTK_IS_CONTAINER(widget) == FALSE) return nullptr;
  GtkEntry* found = nullptr;
  gtk_container_forall(
      GTK_CONTAINER(widget),
      [](GtkWidget* child, gpointer result) {
        auto* field = static_cast<GtkEntry**>(result);
        if (*field == nullptr) *field = LocationField(child);
      },
      &found);
  return found;
}

// The path that `text`, typed into the chooser, names: "~" is the home folder, and a relative
// path is taken from the folder the chooser shows. Null for what only GTK reads (a URI, "~user",
// a relative path where the chooser shows no folder).
gchar* TypedPath(const gchar* text, GtkFileChooser* chooser) {
  if (*text == '\0' || g_strstr_len(text, -1, "://") != nullptr) return nullptr;
  gchar* expanded = text[0] == '~' && (text[1] == '\0' || text[1] == G_DIR_SEPARATOR)
                        ? g_strconcat(g_get_home_dir(), text + 1, nullptr)
                        : g_strdup(text);
  gchar* shown = gtk_file_chooser_get_current_folder(chooser);
  gchar* path = g_path_is_absolute(expanded) != FALSE || shown != nullptr
                    ? g_canonicalize_filename(expanded, shown)
                    : nullptr;
  g_free(shown);
  g_free(expanded);
  return path;
}

gboolean EndRun(gpointer data) {
  auto* run = static_cast<ChooserRun*>(data);
  run->end = 0;
  gtk_native_dialog_hide(run->native);
  return G_SOURCE_REMOVE;
}

// Takes what the location field of `dialog` holds as the answer, where it names a file of the
// kind asked for, and ends the run; returns whether it did.
bool TakeTypedAnswer(ChooserRun* run, GtkWidget* dialog) {
  if (run->typed != nullptr) return true;
  GtkEntry* field = LocationField(dialog);
  gchar* path =
      field != nullptr ? TypedPath(gtk_entry_get_text(field), GTK_FILE_CHOOSER(dialog)) : nullptr;
  const bool wanted = path != nullptr && (run->action == GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                              ? g_file_test(path, G_FILE_TEST_IS_DIR) != FALSE
                                              : g_file_test(path, G_FILE_TEST_IS_REGULAR) != FALSE);
  if (!wanted) {
    g_free(path);
    return false;
  }
  run->typed = path;
  run->end = g_idle_add(EndRun, run);
  return true;
}

// Return in the field: taken at once. Left to GTK, it would press the accept button, which shows
// itself pressed for a quarter of a second before it answers.
void TakeOnReturn(GtkEntry* field, gpointer run) {
  if (TakeTypedAnswer(static_cast<ChooserRun*>(run), gtk_widget_get_toplevel(GTK_WIDGET(field)))) {
    g_signal_stop_emission_by_name(field, "activate");
  }
}

// Every other accept of GTK's chooser (its button, clicked or by its key) passes through its
// response, and this hook sees each before GTK judges it.
gboolean TakeOnAccept(GSignalInvocationHint* /*hint*/, guint count, const GValue* values,
                      gpointer run) {
  if (count < 2) return TRUE;
  auto* instance = static_cast<GObject*>(g_value_get_object(&values[0]));
  if (GTK_IS_FILE_CHOOSER_DIALOG(instance) != FALSE &&
      g_value_get_int(&values[1]) == GTK_RESPONSE_ACCEPT) {
    TakeTypedAnswer(static_cast<ChooserRun*>(run), GTK_WIDGET(instance));
  }
  return TRUE;
}

gboolean KeepTypedText(GtkEntryCompletion* /*completion*/, gchar* /*prefix*/, gpointer /*data*/) {
  return TRUE;
}

// Completion adds to the field by itself what the names in the folder typed so far have in
// common: the "/" after a folder's name, then the name of its one subfolder, and so on. The
// field would then no longer hold what the user typed, so it adds nothing by itself; Tab still
// completes, and the names that match still drop down below the field.
void WatchField(GtkWindow* /*window*/, GtkWidget* focus, gpointer run) {
  constexpr const char* WATCHED = "unzrp-watched";
  if (focus == nullptr || !IsLocationField(focus) ||
      g_object_get_data(G_OBJECT(focus), WATCHED) != nullptr) {
    return;
  }
  g_object_set_data(G_OBJECT(focus), WATCHED, focus);
  g_signal_connect(focus, "activate", G_CALLBACK(TakeOnReturn), run);
  if (GtkEntryCompletion* completion = gtk_entry_get_completion(GTK_ENTRY(focus))) {
    g_signal_connect(completion, "insert-prefix", G_CALLBACK(KeepTypedText), nullptr);
  }
}

// GtkFileChooserNative makes its dialog only once it runs, so the dialog is looked for then.
gboolean BringChooserForward(gpointer data) {
  auto* run = static_cast<ChooserRun*>(data);
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item != nullptr; item = item->next) {
    GtkWindow* window = GTK_WINDOW(item->data);
    if (GTK_IS_FILE_CHOOSER_DIALOG(window) != FALSE &&
        gtk_widget_get_visible(GTK_WIDGET(window)) != FALSE) {
      RemoveProgramFolder(GTK_FILE_CHOOSER(window));
      g_signal_connect_after(window, "map", G_CALLBACK(RemoveProgramFolderOnMap), nullptr);
      // The field is made when it is first asked for, and takes the keyboard then.
      WatchField(window, gtk_window_get_focus(window), run);
      g_signal_connect(window, "set-focus", G_CALLBACK(WatchField), run);
      BringForward(window);
      run->ownChooser = true;
    }
  }
  g_list_free(windows);
  return G_SOURCE_REMOVE;
}

// GTK's chooser adds what it accepts to the recently used files (once a worker thread has looked
// at the file) and saves them a quarter of a second later, with an fsync; where they are switched
// off, it saves them all the same, empty. Left to the first update of the window of progress,
// that fsync waits behind the megabytes the copy has written so far, and the copy waits with it,
// for up to most of a second. So they are saved before the answer is handed on: at once when the
// chosen file is among them, or when GTK saves them where they are off; a second at most.
constexpr guint RECENT_SAVE_WAIT_MS = 1000;

gboolean SetFlag(gpointer flag) {
  *static_cast<bool*>(flag) = true;
  return G_SOURCE_REMOVE;
}

void NoteRecentSaved(GtkRecentManager* /*manager*/, gpointer saved) { SetFlag(saved); }

bool RecentFilesEnabled() {
  gboolean enabled = FALSE;
  g_object_get(gtk_settings_get_default(), "gtk-recent-files-enabled", &enabled, nullptr);
  return enabled != FALSE;
}

// Whether this program has put `uri` among the recently used files since `since`.
bool AddedSince(GtkRecentManager* recent, const char* uri, time_t since) {
  GtkRecentInfo* info = gtk_recent_manager_lookup_item(recent, uri, nullptr);
  if (info == nullptr) return false;
  const gchar* exec = nullptr;
  guint count = 0;
  time_t stamp = 0;
  const bool added = gtk_recent_info_get_application_info(info, g_get_application_name(), &exec,
                                                          &count, &stamp) != FALSE &&
                     stamp >= since;
  gtk_recent_info_unref(info);
  return added;
}

void SaveRecentFiles(const char* chosen, time_t shownAt) {
  GtkRecentManager* recent = gtk_recent_manager_get_default();
  gchar* uri = RecentFilesEnabled() ? g_filename_to_uri(chosen, nullptr, nullptr) : nullptr;
  bool saved = false;
  bool late = false;
  const gulong handler = g_signal_connect(recent, "changed", G_CALLBACK(NoteRecentSaved), &saved);
  const guint timeout = g_timeout_add(RECENT_SAVE_WAIT_MS, SetFlag, &late);
  while (!late && (uri != nullptr ? !AddedSince(recent, uri, shownAt) : !saved)) {
    gtk_main_iteration_do(TRUE);
  }
  // Told of a change, the recently used files save what waits to be saved.
  if (uri != nullptr && !late) g_signal_emit_by_name(recent, "changed");
  if (!late) g_source_remove(timeout);
  g_signal_handler_disconnect(recent, handler);
  g_free(uri);
}

// A typed answer is put among the recently used files as GTK puts what its chooser accepts, and
// saved at once. Nothing was added where they are off, and GTK then has nothing to save.
void AddToRecentFiles(const char* chosen, bool folder) {
  if (!RecentFilesEnabled()) return;
  gchar* uri = g_filename_to_uri(chosen, nullptr, nullptr);
  if (uri == nullptr) return;
  gchar* guessed = folder ? nullptr : g_content_type_guess(chosen, nullptr, 0, nullptr);
  gchar* mimeType = guessed != nullptr ? g_content_type_get_mime_type(guessed) : nullptr;
  gchar* exec = g_strdup_printf("%s %%u", g_get_prgname());
  GtkRecentData data{};
  data.mime_type = mimeType != nullptr ? mimeType
                                       : const_cast<gchar*>(folder ? "inode/directory"
                                                                   : "application/octet-stream");
  data.app_name = const_cast<gchar*>(g_get_application_name());
  data.app_exec = exec;
  GtkRecentManager* recent = gtk_recent_manager_get_default();
  if (gtk_recent_manager_add_full(recent, uri, &data) != FALSE) {
    g_signal_emit_by_name(recent, "changed");
  }
  g_free(exec);
  g_free(mimeType);
  g_free(guessed);
  g_free(uri);
}

}  // namespace

char* Choose(const UnzrpGtkChooser* asked) {
  ChooserRun run;
  const char* accept = "_Open";
  if (asked->kind == UNZRP_GTK_SAVE_FILE) {
    run.action = GTK_FILE_CHOOSER_ACTION_SAVE;
    accept = "_Save";
  } else if (asked->kind == UNZRP_GTK_SELECT_FOLDER) {
    run.action = GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;
    accept = "_Select";
  }
  GtkFileChooserNative* native =
      gtk_file_chooser_native_new(asked->title, nullptr, run.action, accept, "_Cancel");
  run.native = GTK_NATIVE_DIALOG(native);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  // Without a folder GTK starts in "Recent", where a typed folder path cannot be chosen.
  const bool startFolderIsThere = g_file_test(asked->startFolder, G_FILE_TEST_IS_DIR) != FALSE;
  gtk_file_chooser_set_current_folder(chooser,
                                      startFolderIsThere ? asked->startFolder : g_get_home_dir());
  if (*asked->initialPath != '\0') gtk_file_chooser_set_filename(chooser, asked->initialPath);

  // Saving asks before it replaces a file: that answer stays GTK's.
  const gulong hook = run.action == GTK_FILE_CHOOSER_ACTION_SAVE
                          ? 0
                          : g_signal_add_emission_hook(g_signal_lookup("response", GTK_TYPE_DIALOG),
                                                       0, TakeOnAccept, &run, nullptr);
  const time_t shownAt = time(nullptr);
  g_idle_add(BringChooserForward, &run);
  const gint response = gtk_native_dialog_run(run.native);
  if (hook != 0) g_signal_remove_emission_hook(g_signal_lookup("response", GTK_TYPE_DIALOG), hook);
  if (run.end != 0) g_source_remove(run.end);
  gchar* accepted = nullptr;
  if (response == GTK_RESPONSE_ACCEPT) {
    if (GFile* file = gtk_file_chooser_get_file(chooser)) {
      accepted = g_file_get_path(file);
      g_object_unref(file);
    }
  }
  gtk_native_dialog_destroy(run.native);
  g_object_unref(native);
  HandlePendingEvents();
  if (accepted != nullptr && run.ownChooser) SaveRecentFiles(accepted, shownAt);
  if (run.typed == nullptr) return accepted;
  if (g_strcmp0(accepted, run.typed) != 0) {
    AddToRecentFiles(run.typed, run.action == GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER);
  }
  g_free(accepted);
  return run.typed;
}

}  // namespace unzrp_gtk
