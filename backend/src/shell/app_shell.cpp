/*
 * Runs the GTK application: one window holding one WebKit view, in an instance that also receives
 * the arguments of later starts. run registers the application, then builds the context, the
 * command runtime and the bridge on its stack and publishes them through Shell, whose address the
 * signal handlers receive as their data. The first local command line creates the window and goes
 * through start-up; later ones are passed on as actions. When the window is destroyed, the
 * pointers to it and its view are cleared, and run then tears the rest down in a fixed order.
 */
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "commands/dispatcher.h"
#include "commands/os_commands.h"
#include "engine/actions.h"
#include "platform/env.h"
#include "shell/bridge.h"
#include "shell/gtk_context.h"
#include "shell/scheme.h"
#include "shell/shell.h"
#include "shell/window_icon.h"
#include "startup/start_up.h"
#include "update/version.h"

namespace velquor {
namespace {

constexpr const char* default_app_id = "de.velquor.app";

// State shared by the signal handlers. It lives on the stack of run, which fills in context,
// runtime and bridge before the loop starts and releases the application at the end; the window
// pointers are null before creation and after destruction.
struct Shell {
    GtkApplication* application = nullptr;
    GtkContext* context = nullptr;
    CommandRuntime* runtime = nullptr;
    BridgeTarget* bridge = nullptr;
    GtkWindow* window = nullptr;
    WebKitWebView* view = nullptr;
    // Settled by the first local command line, before the view is created; a later start with
    // --automation changes nothing.
    bool automation = false;
    bool started = false;
};

std::vector<std::string> arguments_of(GApplicationCommandLine* command_line) {
    int count = 0;
    gchar** argv = g_application_command_line_get_arguments(command_line, &count);
    // The count leaves out the closing null entry. The strings are copied because the array is
    // ours to free right after.
    std::vector<std::string> arguments(argv, argv + count);
    g_strfreev(argv);
    return arguments;
}

// A later start of the program, delivered on the loop; the working folder is not used.
void second_instance_callback(Shell& shell, const std::vector<std::string>& arguments) {
    handle_action(*shell.context, arguments);
}

void setup_app(Shell& shell, const std::vector<std::string>& arguments) {
    if (shell.window != nullptr) follow_theme(shell.window);
    start_up(*shell.context, arguments);
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    auto& shell = *static_cast<Shell*>(data);
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, "velquor");
    VersionTriple version = parse_version(VELQUOR_VERSION).value_or(VersionTriple{0, 0, 0});
    webkit_application_info_set_version(info, version[0], version[1], version[2]);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    // The session drives the one web view the program has.
    g_signal_connect(session, "create-web-view",
                     G_CALLBACK(+[](WebKitAutomationSession*, gpointer data) -> WebKitWebView* {
                         return static_cast<Shell*>(data)->view;
                     }),
                     &shell);
}

void on_window_destroyed(GtkWidget*, gpointer data) {
    auto& shell = *static_cast<Shell*>(data);
    // The context lets go of the window and view first. With the bridge's view null, from_page
    // then refuses further messages and uploads.
    shell.context->attach(nullptr, nullptr);
    shell.bridge->view = nullptr;
    shell.window = nullptr;
    shell.view = nullptr;
}

void create_window(Shell& shell) {
    WebKitWebContext* web_context = webkit_web_context_new();
    // The scheme and the bridge are set up before the view exists, so the page load at the end of
    // this function finds both in place.
    register_app_scheme(web_context, PostHandler{take_upload, shell.bridge});
    if (shell.automation) {
        webkit_web_context_set_automation_allowed(web_context, TRUE);
        g_signal_connect(web_context, "automation-started", G_CALLBACK(on_automation_started), &shell);
    }
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    install_bridge(content, *shell.bridge);

    // These properties can only be set while the view is constructed, which is why it is made with
    // g_object_new rather than adjusted afterwards.
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context,
                                              "user-content-manager", content, "is-controlled-by-automation",
                                              shell.automation ? TRUE : FALSE, nullptr));
    // The view holds its own references to both objects from here on.
    g_object_unref(content);
    g_object_unref(web_context);
    shell.bridge->view = view;
    keep_on_page(view);

    GtkWidget* window = gtk_application_window_new(shell.application);
    gtk_window_set_title(GTK_WINDOW(window), "VELQUOR");
    gtk_window_set_default_size(GTK_WINDOW(window), 1100, 720);
    GdkGeometry minimum{};
    minimum.min_width = 720;
    minimum.min_height = 560;
    gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &minimum, GDK_HINT_MIN_SIZE);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    gtk_widget_show(GTK_WIDGET(view)); // the window itself stays hidden until an action shows it
    // A script's window.close() closes the program's window, which ends the program.
    g_signal_connect_swapped(view, "close", G_CALLBACK(gtk_widget_destroy), window);
    g_signal_connect(window, "destroy", G_CALLBACK(on_window_destroyed), &shell);

    shell.window = GTK_WINDOW(window);
    shell.view = view;
    // Attached before loading starts, so that a command the page sends early already finds its
    // window.
    shell.context->attach(shell.window, view);
    webkit_web_view_load_uri(view, page_uri);
}

// Called in the primary instance for its own start and for each start forwarded to it. A forwarded
// command line never creates a window: it becomes an action if one exists and is otherwise
// dropped. The value returned is the exit status of the process that sent the command line.
int on_command_line(GApplication*, GApplicationCommandLine* command_line, gpointer data) {
    auto& shell = *static_cast<Shell*>(data);
    std::vector<std::string> arguments = arguments_of(command_line);
    if (shell.started || g_application_command_line_get_is_remote(command_line)) {
        if (shell.window != nullptr) second_instance_callback(shell, arguments);
        return 0;
    }
    shell.started = true;
    for (const auto& argument : arguments)
        if (argument == "--automation") shell.automation = true;
    create_window(shell);
    setup_app(shell, arguments);
    return 0;
}

// The caller owns the returned reference and still has to register the application. The handler
// keeps the address of shell, so shell must outlive the application.
GtkApplication* make_application(const std::string& id, GApplicationFlags flags, Shell& shell) {
    GtkApplication* application = gtk_application_new(id.c_str(), flags);
    g_signal_connect(application, "command-line", G_CALLBACK(on_command_line), &shell);
    return application;
}

// Without a display this start can still hand its arguments to a running
// instance, which needs none; otherwise it says why it cannot start.
int run_without_display(const std::string& id, int argc, char** argv) {
    GApplication* forwarder = g_application_new(id.c_str(), G_APPLICATION_HANDLES_COMMAND_LINE);
    int status = 1;
    // Registering under the same id is not enough: only a remote result means that another
    // instance is there to take the arguments.
    if (g_application_register(forwarder, nullptr, nullptr) && g_application_get_is_remote(forwarder)) {
        // The status returned here is the one the running instance answered with.
        status = g_application_run(forwarder, argc, argv);
    } else {
        const char* display = gdk_get_display_arg_name();
        std::fprintf(stderr, "Fehler beim Starten von Velquor: cannot open display: %s\n",
                     display != nullptr ? display : "");
    }
    g_object_unref(forwarder);
    return status;
}

} // namespace

int run(int argc, char** argv) {
    // Instances find each other by this id, so a start with a different VELQUOR_APP_ID runs beside
    // an existing one instead of handing over to it.
    std::string id = platform::env("VELQUOR_APP_ID").value_or(default_app_id);
    if (!g_application_id_is_valid(id.c_str())) {
        std::fprintf(stderr, "Fehler beim Starten von Velquor: invalid application id %s\n", id.c_str());
        return 1;
    }
    // GTK would only warn and end once the application registers.
    if (!gtk_init_check(nullptr, nullptr)) return run_without_display(id, argc, argv);
    Shell shell;
    shell.application = make_application(id, G_APPLICATION_HANDLES_COMMAND_LINE, shell);
    GError* error = nullptr;
    // Registering here, ahead of g_application_run, allows a failure to be answered with a second,
    // non-unique application; that one is registered by g_application_run itself.
    if (!g_application_register(G_APPLICATION(shell.application), nullptr, &error)) {
        std::fprintf(stderr, "velquor: no single-instance service (%s); starting as a non-unique instance\n",
                     error != nullptr ? error->message : "unknown error");
        g_clear_error(&error);
        g_object_unref(shell.application);
        shell.application = make_application(
            id, GApplicationFlags(G_APPLICATION_HANDLES_COMMAND_LINE | G_APPLICATION_NON_UNIQUE), shell);
    } else if (g_application_get_dbus_connection(G_APPLICATION(shell.application)) == nullptr) {
        // GLib runs on without a session bus; a second start then cannot find this one.
        std::fputs("velquor: no session bus; starting as a non-unique instance\n", stderr);
    }

    // Declared outside the inner block so that it outlives the runtime: tasks still being waited
    // for can use it, and its exit code can be read at the end.
    GtkContext context(G_APPLICATION(shell.application), g_main_context_default());
    int status = 0;
    {
        CommandRuntime runtime;
        BridgeTarget bridge{runtime, context, g_main_context_default(), nullptr, {}};
        shell.context = &context;
        shell.runtime = &runtime;
        shell.bridge = &bridge;
        // In a second start this only forwards the arguments and returns, leaving the window null.
        status = g_application_run(G_APPLICATION(shell.application), argc, argv);
        // The loop can end with the window still open. Destroying it here lets on_window_destroyed
        // run while the context and bridge it touches still exist.
        if (shell.window != nullptr) gtk_widget_destroy(GTK_WIDGET(shell.window));
        context.close_dialogs();
    } // waits for running tasks
    g_object_unref(shell.application);
    // An exit code set on the context wins: 3 with status 0 gives 3, while 0 with status 1 gives
    // 1.
    return context.exit_code() != 0 ? context.exit_code() : status;
}

} // namespace velquor
