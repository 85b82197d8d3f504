// A small GTK 3 window for the accessibility tests: a menu bar two levels deep (File › New, File › Open,
// Edit › Copy, Edit › Format › Bold, Edit › Format › Italic). Each item that runs is appended as a line to the file
// named by the first argument ("activated Edit/Format/Bold"), so the test sees what was pressed; "ready" is written
// once the window is shown.
//   gtk-menu-test-window REPORT-FILE

#include <gtk/gtk.h>

#include <cstdio>
#include <string>

namespace {

const char* reportPath = nullptr;

void report(const std::string& line) {
    if (FILE* file = std::fopen(reportPath, "a")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

void activated(GtkMenuItem*, gpointer path) {
    report(std::string("activated ") + static_cast<const char*>(path));
}

// An item that runs, reporting its path.
void addItem(GtkWidget* menu, const char* title, const char* path) {
    GtkWidget* item = gtk_menu_item_new_with_label(title);
    g_signal_connect(item, "activate", G_CALLBACK(activated), const_cast<char*>(path));
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
}

// An item that opens a menu; the menu is returned.
GtkWidget* addSubmenu(GtkWidget* shell, const char* title) {
    GtkWidget* item = gtk_menu_item_new_with_label(title);
    GtkWidget* menu = gtk_menu_new();
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(item), menu);
    gtk_menu_shell_append(GTK_MENU_SHELL(shell), item);
    return menu;
}

gboolean ready(gpointer) {
    report("ready");
    return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    if (argc < 2) return 2;
    reportPath = argv[1];

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "GTK menu test window");
    gtk_window_set_default_size(GTK_WINDOW(window), 480, 200);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

    GtkWidget* bar = gtk_menu_bar_new();
    GtkWidget* file = addSubmenu(bar, "File");
    addItem(file, "New", "File/New");
    addItem(file, "Open", "File/Open");
    GtkWidget* edit = addSubmenu(bar, "Edit");
    addItem(edit, "Copy", "Edit/Copy");
    GtkWidget* format = addSubmenu(edit, "Format");
    addItem(format, "Bold", "Edit/Format/Bold");
    addItem(format, "Italic", "Edit/Format/Italic");

    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_start(GTK_BOX(box), bar, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), gtk_entry_new(), FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(window), box);
    gtk_widget_show_all(window);
    g_idle_add(ready, nullptr);
    gtk_main();
    return 0;
}
