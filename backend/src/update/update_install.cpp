/*
 * Fetches a newer installer and starts it. The update check runs afresh, then the body is streamed
 * into a newly made folder while being hashed, and the installer starts only when length and
 * digest match the manifest. The application is asked to exit as the very last step, so after a
 * failure it keeps running. A Download object holds the state that the two stream handlers share
 * with the function that judges the result.
 */
#include "update/update_install.h"

#include <gcrypt.h>

#include <algorithm>
#include <fstream>
#include <memory>

#include "platform/http.h"
#include "platform/installer.h"
#include "platform/last_error.h"
#include "util/gcrypt.h"
#include "util/io_error.h"

namespace velquor {
namespace {

constexpr std::string_view download_failed = "Download fehlgeschlagen: ";
constexpr std::string_view corrupted_text =
    "Die heruntergeladene Datei ist beschädigt oder verändert (Prüfsumme stimmt nicht).";

// Owns one libgcrypt hash handle. Copying is disabled because two objects would close the same
// handle.
class Sha256 {
public:
    Sha256() {
        ensure_gcrypt();
        gcry_md_open(&handle_, GCRY_MD_SHA256, 0);
    }
    ~Sha256() { gcry_md_close(handle_); }
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;
    void feed(std::string_view bytes) { gcry_md_write(handle_, bytes.data(), bytes.size()); }
    // Call it once all data is fed: reading the digest finalises the hash. Each byte gives two
    // digits, high half first, so 0xA3 becomes "a3".
    std::string hex() {
        static constexpr char digits[] = "0123456789abcdef";
        const unsigned char* digest = gcry_md_read(handle_, GCRY_MD_SHA256);
        std::string text;
        for (size_t i = 0; i < 32; ++i) {
            text += digits[digest[i] >> 4];
            text += digits[digest[i] & 0x0F];
        }
        return text;
    }

private:
    gcry_md_hd_t handle_ = nullptr;
};

// One download into `path`: the answer's body up to `limit` bytes, written
// to the file and hashed on the way.
struct Download {
    std::filesystem::path path;
    std::uint64_t limit = 0;
    std::ofstream file;
    Sha256 sha256;
    std::uint64_t received = 0;
    int error_status = 0;           // the answer's status when it was 400 or more
    std::optional<std::string> io_error; // creating or writing the file failed

    // Runs before the body arrives. An error status stops here without creating a file, so an
    // error page never lands under the installer's name.
    bool on_status(int status) {
        if (status >= 400) {
            error_status = status;
            return false;
        }
        // Unbuffered: every piece goes to the file as it comes, and a failed
        // write reports the system's own error.
        file.rdbuf()->pubsetbuf(nullptr, 0);
        // The buffer call has to come before this: libstdc++, for one, heeds it only while no file
        // is open.
        file.open(path, std::ios::binary | std::ios::trunc);
        if (!file) {
            io_error = platform::last_io_error_text();
            return false;
        }
        return true;
    }

    bool on_chunk(std::string_view chunk) {
        // `received` never passes `limit`, so the subtraction cannot wrap. For a manifest size of
        // 1000 the limit is 1001: with 900 received, a chunk of 200 is cut to 101, the total
        // reaches 1001 and the transfer is told to stop. That total can no longer equal the
        // announced size.
        auto take = static_cast<size_t>(std::min<std::uint64_t>(chunk.size(), limit - received));
        std::string_view piece = chunk.substr(0, take);
        sha256.feed(piece);
        if (!file.write(piece.data(), static_cast<std::streamsize>(piece.size()))) {
            io_error = platform::last_io_error_text();
            return false;
        }
        received += piece.size();
        return received < limit; // one byte beyond the announced size is enough to tell
    }
};

std::expected<void, std::string> download(const UpdateManifest& manifest, const UpdateSource& source,
                                          const std::filesystem::path& path) {
    Download job;
    job.path = path;
    job.limit = manifest.size + 1;
    platform::HttpRequest request{"GET", manifest.url, {}, std::nullopt, source.download_limit};
    // Both handlers refer to `job`, which therefore has to outlive the http_stream call.
    platform::HttpStreamHandlers handlers{[&](int status) { return job.on_status(status); },
                                          [&](std::string_view chunk) { return job.on_chunk(chunk); }};
    auto outcome = platform::http_stream(request, handlers);
    // The handlers' own findings come first: they stop the transfer themselves, and the outcome
    // alone would not give the file error or the status.
    if (job.io_error) return std::unexpected(*job.io_error);
    if (job.error_status != 0)
        return std::unexpected(std::string(download_failed) + "HTTP-Status " + std::to_string(job.error_status));
    if (!outcome) return std::unexpected(std::string(download_failed) + outcome.error());

    // Closing comes before the comparison so that a failure in it is still seen, and so that the
    // file is no longer held open when it is removed or started.
    job.file.close();
    if (!job.file) return std::unexpected(platform::last_io_error_text());
    if (job.received != manifest.size || job.sha256.hex() != manifest.sha256) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        return std::unexpected(std::string(corrupted_text));
    }
    return {};
}

} // namespace

std::expected<std::filesystem::path, std::error_code> update_download_folder() {
    std::error_code ec;
    std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    if (ec) return std::unexpected(ec);
    return temp / "Velquor-Update";
}

std::expected<void, std::string> update_install(const UpdateSource& source, AppContext& context) {
    auto checked = check_update(source);
    if (!checked) return std::unexpected(checked.error());
    if (!*checked) return std::unexpected(std::string("Es ist kein Update verfügbar."));
    // Refers into `checked`, which must stay alive and unchanged until the end of the function.
    const UpdateManifest& manifest = **checked;

    auto temp_folder = update_download_folder();
    if (!temp_folder) return std::unexpected(io_error_text(temp_folder.error()));
    const std::filesystem::path& folder = *temp_folder;
    std::error_code ignored;
    // Clears what an earlier attempt left. An error is not reported at this point; the next step
    // decides whether the folder can be used.
    std::filesystem::remove_all(folder, ignored);
    if (auto error = platform::create_download_folder(folder)) return std::unexpected(io_error_text(error));

    // check_update has already passed the name through valid_installer_name. This matters because
    // joining an absolute path would replace the folder altogether.
    std::filesystem::path installer = folder / manifest.file;
    if (auto downloaded = download(manifest, source, installer); !downloaded) return downloaded;

    std::vector<std::string> arguments(std::begin(installer_arguments), std::end(installer_arguments));
    if (auto error = platform::start_installer(installer, arguments))
        return std::unexpected("Installer konnte nicht gestartet werden: " + io_error_text(error));
    context.exit(0);
    return {};
}

} // namespace velquor
