#pragma once
#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "util/json_text.h"

namespace velquor {

// Copies data.json into the backups folder as kind-YYYYMMDD-HHMMSS.json (UTC
// of `now`), the copy carrying data.json's modification time, then keeps the
// five newest files of that kind. Nothing (and nothing written) when there is
// no data.json; the kind is checked only after that.
std::expected<std::optional<std::string>, std::string> make_backup(
    std::string_view kind, std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

// Every backup as {name, kind, modified, size}, the latest `modified` first.
std::expected<OrderedJson, std::string> list_backups();

// The content of one backup; the name must stay inside the backups folder
// and belong to a kind.
std::expected<std::string, std::string> read_backup(std::string_view name);

// One "auto" backup per UTC day: none when the folder already holds one
// whose name carries today's date, and none of a data.json that does not
// read as the document (said on standard error). Failures are dropped.
void daily_auto_backup(std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

// The body of the start-up thread: runs `daily_auto_backup` once; nothing
// escapes it.
void run_auto_backup_thread();

// Starts `run_auto_backup_thread` on a detached thread of its own; false when
// no thread could be started.
bool start_auto_backup_thread();

} // namespace velquor
