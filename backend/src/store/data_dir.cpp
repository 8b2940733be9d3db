#include "store/data_dir.h"

#include "platform/env.h"
#include "util/io_error.h"

namespace velquor {

std::expected<std::filesystem::path, std::string> data_dir() {
    auto appdata = platform::appdata_folder();
    if (!appdata) return std::unexpected("APPDATA ist nicht gesetzt");
    std::filesystem::path folder = *appdata / "Velquor";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return std::unexpected("Ordner konnte nicht angelegt werden: " + io_error_text(ec));
    return folder;
}

} // namespace velquor
