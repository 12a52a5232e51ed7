// desktop_launch FILE [ACTION]: starts a desktop entry the way GNOME does,
// through GLib's launcher, or one of its actions (which "gio launch" cannot).
// Exit code 0 when started, 2 when GLib refuses the entry (its program is
// not found), 3 when the start fails.
#include <gio/gdesktopappinfo.h>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: desktop_launch FILE [ACTION]\n");
        return 1;
    }
    GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(argv[1]);
    if (!info) {
        std::fprintf(stderr, "GLib refuses %s\n", argv[1]);
        return 2;
    }
    int result = 0;
    if (argc == 3) {
        g_desktop_app_info_launch_action(info, argv[2], nullptr);
    } else {
        GError* error = nullptr;
        if (!g_app_info_launch(G_APP_INFO(info), nullptr, nullptr, &error)) {
            std::fprintf(stderr, "%s\n", error->message);
            g_error_free(error);
            result = 3;
        }
    }
    g_object_unref(info);
    return result;
}
