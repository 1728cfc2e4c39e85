// The module unzrp-gtk.so: the two dialogs as GTK 3 file choosers, and the failure message, behind
// the C table of gtk_dialogs.h. It is built without exceptions and uses nothing of the C++
// runtime, so it does not even load one: every text it makes is GLib's, freed by g_free.
//
// GtkFileChooserNative shows the desktop's own chooser through its portal where one runs, and
// GTK's chooser elsewhere. A run must print nothing, so GTK is started in a way that gives it
// nothing to warn about, and the few messages it prints anyway are dropped by name.
#include "platform/dialogs/gtk_dialogs.h"

#include <gtk/gtk.h>

#include <array>
#include <cstdlib>
#include <string_view>

namespace {

// Chatter that says nothing about this program: an optional module that GTK_MODULES names but
// that is not installed (a desktop's sound or accessibility add-on, say).
constexpr std::array<std::string_view, 1> DROPPED_MESSAGES = {"Failed to load module"};

GLogWriterOutput WriteLog(GLogLevelFlags level, const GLogField* fields, gsize count,
                          gpointer data) {
  for (gsize i = 0; i < count; ++i) {
    if (std::string_view(fields[i].key) != "MESSAGE" || fields[i].length != -1) continue;
    const std::string_view message(static_cast<const char*>(fields[i].value));
    for (const std::string_view dropped : DROPPED_MESSAGES) {
      if (message.starts_with(dropped)) return G_LOG_WRITER_HANDLED;
    }
  }
  return g_log_writer_default(level, fields, count, data);
}

bool SessionBusIsThere() {
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
      address != nullptr && *address != '\0') {
    return true;
  }
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime == '\0') return false;
  gchar* bus = g_build_filename(runtime, "bus", nullptr);
  const bool there = g_file_test(bus, G_FILE_TEST_EXISTS) != FALSE;
  g_free(bus);
  return there;
}

// Keeps GTK's own windows in front of other windows and hands them the keyboard once they are on
// screen: the program has no window of its own to lend them either.
gboolean PresentWhenMapped(GtkWidget* widget, GdkEvent* /*event*/, gpointer /*data*/) {
  gtk_window_present(GTK_WINDOW(widget));
  return FALSE;
}

void BringForward(GtkWindow* window) {
  gtk_window_set_keep_above(window, TRUE);
  GdkWindow* onScreen = gtk_widget_get_window(GTK_WIDGET(window));
  if (onScreen != nullptr && (gdk_window_get_state(onScreen) & GDK_WINDOW_STATE_WITHDRAWN) == 0) {
    gtk_window_present(window);
  } else {
    g_signal_connect(window, "map-event", G_CALLBACK(PresentWhenMapped), nullptr);
  }
}

// GtkFileChooserNative makes its dialog only once it runs, so the dialog is looked for then.
gboolean BringChooserForward(gpointer /*data*/) {
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item != nullptr; item = item->next) {
    GtkWindow* window = GTK_WINDOW(item->data);
    if (GTK_IS_FILE_CHOOSER_DIALOG(window) != FALSE &&
        gtk_widget_get_visible(GTK_WIDGET(window)) != FALSE) {
      BringForward(window);
    }
  }
  g_list_free(windows);
  return G_SOURCE_REMOVE;
}

// A closed dialog stays on screen until the events that remove it have been handled.
void HandlePendingEvents() {
  if (GdkDisplay* display = gdk_display_get_default()) gdk_display_sync(display);
  while (gtk_events_pending() != FALSE) gtk_main_iteration_do(FALSE);
}

char* Choose(const UnzrpGtkChooser* asked) {
  GtkFileChooserAction action = GTK_FILE_CHOOSER_ACTION_OPEN;
  const char* accept = "_Open";
  if (asked->kind == UNZRP_GTK_SAVE_FILE) {
    action = GTK_FILE_CHOOSER_ACTION_SAVE;
    accept = "_Save";
  } else if (asked->kind == UNZRP_GTK_SELECT_FOLDER) {
    action = GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;
    accept = "_Select";
  }
  GtkFileChooserNative* native =
      gtk_file_chooser_native_new(asked->title, nullptr, action, accept, "_Cancel");
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  // Without a folder GTK starts in "Recent", where a typed folder path cannot be chosen.
  const bool startFolderIsThere = g_file_test(asked->startFolder, G_FILE_TEST_IS_DIR) != FALSE;
  gtk_file_chooser_set_current_folder(chooser,
                                      startFolderIsThere ? asked->startFolder : g_get_home_dir());
  if (*asked->initialPath != '\0') gtk_file_chooser_set_filename(chooser, asked->initialPath);

  g_idle_add(BringChooserForward, nullptr);
  const gint response = gtk_native_dialog_run(GTK_NATIVE_DIALOG(native));
  char* chosen = nullptr;
  if (response == GTK_RESPONSE_ACCEPT) {
    if (GFile* file = gtk_file_chooser_get_file(chooser)) {
      chosen = g_file_get_path(file);
      g_object_unref(file);
    }
  }
  gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(native));
  g_object_unref(native);
  HandlePendingEvents();
  return chosen;
}

void ShowFailure(const char* message) {
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                             GTK_BUTTONS_CLOSE, "%s", message);
  gtk_window_set_title(GTK_WINDOW(dialog), "unzrp");
  // The text can be selected and copied, say into a report; the keyboard starts on the button,
  // so that Return takes it, as Escape and closing the window do.
  GList* texts = gtk_container_get_children(
      GTK_CONTAINER(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog))));
  for (GList* item = texts; item != nullptr; item = item->next) {
    if (GTK_IS_LABEL(item->data) != FALSE) gtk_label_set_selectable(GTK_LABEL(item->data), TRUE);
  }
  g_list_free(texts);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CLOSE);
  gtk_widget_grab_focus(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_CLOSE));
  BringForward(GTK_WINDOW(dialog));
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  HandlePendingEvents();
}

void FreeText(char* text) { g_free(text); }

constexpr UnzrpGtkDialogs DIALOGS = {Choose, ShowFailure, FreeText};

}  // namespace

extern "C" __attribute__((visibility("default"))) const UnzrpGtkDialogs* UnzrpGtkDialogsOpen(
    int version) {
  if (version != UNZRP_GTK_DIALOGS_VERSION) return nullptr;
  g_log_set_writer_func(WriteLog, nullptr, nullptr);
  // Without a session bus the settings layer would warn about dconf at every turn.
  if (!SessionBusIsThere()) g_setenv("GSETTINGS_BACKEND", "memory", FALSE);
  // The program's locale stays as it was.
  gtk_disable_setlocale();
  if (gtk_init_check(nullptr, nullptr) == FALSE) return nullptr;
  return &DIALOGS;
}
