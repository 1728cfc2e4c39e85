// The module unzrp-gtk.so: the two dialogs as GTK 3 file choosers (see gtk_dialogs.h).
//
// GtkFileChooserNative shows the desktop's own chooser through its portal where one runs, and
// GTK's chooser elsewhere. A run must print nothing, so GTK is started in a way that gives it
// nothing to warn about, and the few messages it prints anyway are dropped by name.
#include <gtk/gtk.h>

#include <array>
#include <cstdlib>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/gtk_dialogs.h"

namespace unzrp {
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
  return runtime != nullptr && *runtime != '\0' &&
         g_file_test((std::string(runtime) + "/bus").c_str(), G_FILE_TEST_EXISTS) != FALSE;
}

// Keeps GTK's own dialog in front of other windows and hands it the keyboard once it is on
// screen: the program has no window of its own to lend it either.
gboolean PresentWhenMapped(GtkWidget* widget, GdkEvent* /*event*/, gpointer /*data*/) {
  gtk_window_present(GTK_WINDOW(widget));
  return FALSE;
}

gboolean BringChooserForward(gpointer /*data*/) {
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item != nullptr; item = item->next) {
    GtkWindow* window = GTK_WINDOW(item->data);
    if (GTK_IS_FILE_CHOOSER_DIALOG(window) == FALSE ||
        gtk_widget_get_visible(GTK_WIDGET(window)) == FALSE) {
      continue;
    }
    gtk_window_set_keep_above(window, TRUE);
    GdkWindow* onScreen = gtk_widget_get_window(GTK_WIDGET(window));
    if (onScreen != nullptr && (gdk_window_get_state(onScreen) & GDK_WINDOW_STATE_WITHDRAWN) == 0) {
      gtk_window_present(window);
    } else {
      g_signal_connect(window, "map-event", G_CALLBACK(PresentWhenMapped), nullptr);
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

std::string Choose(const std::string& title, GtkFileChooserAction action, const char* accept,
                   const std::string& initialPath) {
  GtkFileChooserNative* native =
      gtk_file_chooser_native_new(title.c_str(), nullptr, action, accept, "_Cancel");
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  // Without a folder GTK starts in "Recent", where a typed folder path cannot be chosen.
  gchar* here = g_get_current_dir();
  gtk_file_chooser_set_current_folder(chooser, here);
  g_free(here);
  if (!initialPath.empty()) gtk_file_chooser_set_filename(chooser, initialPath.c_str());

  g_idle_add(BringChooserForward, nullptr);
  const gint response = gtk_native_dialog_run(GTK_NATIVE_DIALOG(native));
  std::string chosen;
  if (response == GTK_RESPONSE_ACCEPT) {
    if (GFile* file = gtk_file_chooser_get_file(chooser)) {
      if (gchar* path = g_file_get_path(file)) {
        chosen = path;
        g_free(path);
      }
      g_object_unref(file);
    }
  }
  gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(native));
  g_object_unref(native);
  HandlePendingEvents();
  return chosen;
}

class GtkDialogs final : public Dialogs {
 public:
  // Filters are not offered: every caller lists every file.
  std::string RequestFile(const std::string& title, const std::string& /*filter*/, bool save,
                          const std::string& initialPath) override {
    return save ? Choose(title, GTK_FILE_CHOOSER_ACTION_SAVE, "_Save", initialPath)
                : Choose(title, GTK_FILE_CHOOSER_ACTION_OPEN, "_Open", initialPath);
  }

  std::string RequestDir(const std::string& title, const std::string& initialPath) override {
    return Choose(title, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Select", initialPath);
  }
};

}  // namespace
}  // namespace unzrp

extern "C" __attribute__((visibility("default"))) unzrp::Dialogs* UnzrpOpenGtkDialogs() {
  static_assert(std::is_same_v<decltype(&UnzrpOpenGtkDialogs), unzrp::OpenGtkDialogsFunction>);
  g_log_set_writer_func(unzrp::WriteLog, nullptr, nullptr);
  // Without a session bus the settings layer would warn about dconf at every turn.
  if (!unzrp::SessionBusIsThere()) g_setenv("GSETTINGS_BACKEND", "memory", FALSE);
  // The program's locale stays as it was.
  gtk_disable_setlocale();
  if (gtk_init_check(nullptr, nullptr) == FALSE) return nullptr;
  return new unzrp::GtkDialogs();
}
