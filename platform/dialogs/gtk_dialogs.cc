// The module unzrp-gtk.so: the two dialogs as GTK 3 file choosers (gtk_chooser.cc), the failure
// message, the window of progress and the summary, behind the C table of gtk_dialogs.h. It is built
// without exceptions and uses nothing of the C++ runtime, so it does not even load one: every text
// it makes is GLib's, freed by g_free.
//
// A run must print nothing, so GTK is started in a way that gives it nothing to warn about, and
// the few messages it prints anyway are dropped by name.
#include "platform/dialogs/gtk_dialogs.h"

#include <gtk/gtk.h>

#include <array>
#include <cstdlib>
#include <string_view>

#include "platform/dialogs/gtk_module.h"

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

}  // namespace

namespace unzrp_gtk {
namespace {

gboolean PresentWhenMapped(GtkWidget* widget, GdkEvent* /*event*/, gpointer /*data*/) {
  gtk_window_present(GTK_WINDOW(widget));
  return FALSE;
}

}  // namespace

void BringForward(GtkWindow* window) {
  gtk_window_set_keep_above(window, TRUE);
  GdkWindow* onScreen = gtk_widget_get_window(GTK_WIDGET(window));
  if (onScreen != nullptr && (gdk_window_get_state(onScreen) & GDK_WINDOW_STATE_WITHDRAWN) == 0) {
    gtk_window_present(window);
  } else {
    g_signal_connect(window, "map-event", G_CALLBACK(PresentWhenMapped), nullptr);
  }
}

void HandlePendingEvents() {
  if (GdkDisplay* display = gdk_display_get_default()) gdk_display_sync(display);
  while (gtk_events_pending() != FALSE) gtk_main_iteration_do(FALSE);
}

}  // namespace unzrp_gtk

namespace {

using unzrp_gtk::BringForward;
using unzrp_gtk::HandlePendingEvents;

void FreeText(char* text) { g_free(text); }

}  // namespace

// The window of progress and what it shows. GLib's memory, as everything of the module.
struct UnzrpGtkProgressWindow {
  GtkWidget* window;
  GtkLabel* pack;
  GtkLabel* folder;
  GtkLabel* entry;
  GtkLabel* position;
  GtkProgressBar* bar;
};

namespace {

// There is no way back once writing has begun: the window cannot be closed by the user.
gboolean KeepOpen(GtkWidget* /*widget*/, GdkEvent* /*event*/, gpointer /*data*/) { return TRUE; }

GtkLabel* AddLabel(GtkBox* box, PangoEllipsizeMode ellipsize) {
  GtkWidget* label = gtk_label_new("");
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  gtk_label_set_ellipsize(GTK_LABEL(label), ellipsize);
  gtk_box_pack_start(box, label, FALSE, FALSE, 0);
  return GTK_LABEL(label);
}

UnzrpGtkProgressWindow* OpenProgressWindow() {
  auto* shown = g_new0(UnzrpGtkProgressWindow, 1);
  shown->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(shown->window);
  gtk_window_set_title(window, "unzrp");
  gtk_window_set_default_size(window, 420, -1);
  gtk_window_set_resizable(window, FALSE);
  gtk_window_set_deletable(window, FALSE);
  gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  // Not kept above other windows: a long run may go on behind whatever the user turns to.
  //
  // Nothing in it takes a key: it leaves the keyboard where it is, and so never holds the focus
  // that the summary or a failure's dialog must have once it closes.
  gtk_window_set_accept_focus(window, FALSE);
  gtk_window_set_focus_on_map(window, FALSE);
  g_signal_connect(shown->window, "delete-event", G_CALLBACK(KeepOpen), nullptr);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_container_set_border_width(GTK_CONTAINER(box), 12);
  shown->pack = AddLabel(GTK_BOX(box), PANGO_ELLIPSIZE_MIDDLE);
  shown->folder = AddLabel(GTK_BOX(box), PANGO_ELLIPSIZE_MIDDLE);
  shown->entry = AddLabel(GTK_BOX(box), PANGO_ELLIPSIZE_MIDDLE);
  shown->position = AddLabel(GTK_BOX(box), PANGO_ELLIPSIZE_NONE);
  shown->bar = GTK_PROGRESS_BAR(gtk_progress_bar_new());
  // With no text of its own, the bar shows its share as a percentage.
  gtk_progress_bar_set_show_text(shown->bar, TRUE);
  gtk_box_pack_start(GTK_BOX(box), GTK_WIDGET(shown->bar), FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(window), box);
  gtk_widget_show_all(shown->window);
  return shown;
}

void ShowProgress(UnzrpGtkProgressWindow* shown, const UnzrpGtkProgress* progress) {
  gchar* pack = g_strdup_printf("Unpacking %s", progress->pack);
  gtk_label_set_text(shown->pack, pack);
  g_free(pack);
  gchar* folder = g_strdup_printf("into %s", progress->folder);
  gtk_label_set_text(shown->folder, folder);
  g_free(folder);
  gtk_label_set_text(shown->entry, progress->entry);
  gtk_label_set_text(shown->position, progress->position);
  gtk_progress_bar_set_fraction(shown->bar, progress->fraction);
  HandlePendingEvents();
}

void CloseProgress(UnzrpGtkProgressWindow* shown) {
  gtk_widget_destroy(shown->window);
  g_free(shown);
  HandlePendingEvents();
}

constexpr gint OPEN_FOLDER = 1;
constexpr gint MAKE_FOLDERS = 2;

// What an ending's window holds besides its icon.
struct Ending {
  const char* text;
  const char* folder;  // for a button that opens it, or null
  bool offersFolders;  // a button makes the missing folders
};

gint ShowEnding(const char* icon, const Ending& ending);

// The desktop's own handler for folders, as its file manager opens one that is double-clicked.
void OpenFolder(const char* folder) {
  GFile* file = g_file_new_for_path(folder);
  gchar* uri = g_file_get_uri(file);
  g_object_unref(file);
  GdkAppLaunchContext* context = gdk_display_get_app_launch_context(gdk_display_get_default());
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri(uri, G_APP_LAUNCH_CONTEXT(context), &error) == FALSE) {
    gchar* message = g_strdup_printf("The folder cannot be opened: %s", error->message);
    ShowEnding("dialog-error", {.text = message, .folder = nullptr, .offersFolders = false});
    g_free(message);
    g_error_free(error);
  }
  g_object_unref(context);
  g_free(uri);
}

// Every ending the user is told of, a failure or a summary, in one window titled "unzrp": an
// icon, the text (which can be selected and copied, say into a report, and scrolls past a height
// so that the window fits a screen of 1024 x 768 with as many as 128 entries listed) and its
// buttons, Close last, which has the keyboard, so that Return takes it as Escape does. Opening
// the folder leaves the window on screen, to be read beside it. Returns the response that
// closed it.
gint ShowEnding(const char* icon, const Ending& ending) {
  GtkWidget* dialog = gtk_dialog_new();
  gtk_window_set_title(GTK_WINDOW(dialog), "unzrp");
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  if (ending.folder != nullptr) {
    gtk_dialog_add_button(GTK_DIALOG(dialog), "_Open Folder", OPEN_FOLDER);
  }
  if (ending.offersFolders)
    gtk_dialog_add_button(GTK_DIALOG(dialog), "_Make Folders", MAKE_FOLDERS);
  gtk_dialog_add_button(GTK_DIALOG(dialog), "_Close", GTK_RESPONSE_CLOSE);
  gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_container_set_border_width(GTK_CONTAINER(row), 12);
  GtkWidget* image = gtk_image_new_from_icon_name(icon, GTK_ICON_SIZE_DIALOG);
  gtk_widget_set_valign(image, GTK_ALIGN_START);
  gtk_box_pack_start(GTK_BOX(row), image, FALSE, FALSE, 0);
  GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_AUTOMATIC,
                                 GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_propagate_natural_width(GTK_SCROLLED_WINDOW(scrolled), TRUE);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(scrolled), TRUE);
  gtk_scrolled_window_set_max_content_width(GTK_SCROLLED_WINDOW(scrolled), 720);
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(scrolled), 360);
  GtkWidget* label = gtk_label_new(ending.text);
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  gtk_label_set_yalign(GTK_LABEL(label), 0);
  gtk_label_set_selectable(GTK_LABEL(label), TRUE);
  gtk_container_add(GTK_CONTAINER(scrolled), label);
  gtk_box_pack_start(GTK_BOX(row), scrolled, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), row, TRUE, TRUE, 0);
  gtk_widget_show_all(row);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CLOSE);
  gtk_widget_grab_focus(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_CLOSE));
  BringForward(GTK_WINDOW(dialog));
  gint response = 0;
  while ((response = gtk_dialog_run(GTK_DIALOG(dialog))) == OPEN_FOLDER) OpenFolder(ending.folder);
  gtk_widget_destroy(dialog);
  HandlePendingEvents();
  return response;
}

void ShowFailure(const UnzrpGtkFailure* failure) {
  ShowEnding("dialog-error", {.text = failure->text,
                              .folder = *failure->folder != '\0' ? failure->folder : nullptr,
                              .offersFolders = false});
}

int ShowSummary(const UnzrpGtkSummary* summary) {
  const gint response =
      ShowEnding("dialog-warning", {.text = summary->text,
                                    .folder = summary->folder,
                                    .offersFolders = summary->offersFolders != 0});
  return response == MAKE_FOLDERS ? UNZRP_GTK_MAKE_FOLDERS : 0;
}

constexpr UnzrpGtkDialogs DIALOGS = {unzrp_gtk::Choose,  ShowFailure,  FreeText,
                                     OpenProgressWindow, ShowProgress, CloseProgress,
                                     ShowSummary};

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
