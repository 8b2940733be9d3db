#include "store/data_dir.h"

#include "platform/env.h"
#include "platform/private_folder.h"
#include "util/io_error.h"

namespace velquor {

std::expected<std::filesystem::path, std::string> data_dir() {
    auto appdata = platform::appdata_folder();
    if (!appdata) return std::unexpected("APPDATA ist nicht gesetzt");
    std::filesystem::path folder = *appdata / "Velquor";
    // Every snippet and every backup lies below it: no other user may look in.
    if (std::error_code ec = platform::create_private_folders(folder))
        return std::unexpected("Ordner konnte nicht angelegt werden: " + io_error_text(ec));
    return folder;
}

} // namespace velquor
