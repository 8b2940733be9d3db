#pragma once
#include <glib.h>

#include <functional>
#include <utility>

namespace velquor {

// Runs `work` on the thread of `context`'s loop: at once when called there,
// otherwise queued. Safe from any thread.
inline void run_on_loop(GMainContext* context, std::function<void()> work) {
    auto* job = new std::function<void()>(std::move(work));
    g_main_context_invoke_full(
        context, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        job, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

} // namespace velquor
