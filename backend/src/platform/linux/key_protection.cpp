#include "platform/key_protection.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>

#include "platform/env.h"
#include "platform/linux/secret_service.h"
#include "util/aes_gcm.h"
#include "util/base64.h"

namespace velquor::platform {
namespace {

constexpr const char* keyring_service = "Velquor";
constexpr const char* keyring_account = "key-protection";
constexpr size_t key_size = 32;
constexpr size_t nonce_size = 12;

// Serialises finding or creating the protection key among this user's
// processes, so that two first uses cannot store two different keys.
class CreationLock {
public:
    CreationLock() {
        auto folder = platform::env("XDG_RUNTIME_DIR");
        std::error_code ec;
        std::filesystem::path base = folder && !folder->empty() ? std::filesystem::path(*folder)
                                                                : std::filesystem::temp_directory_path(ec);
        auto path = base / ("velquor-key-protection-" + std::to_string(::getuid()) + ".lock");
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ >= 0) ::flock(fd_, LOCK_EX); // without the lock file, go on unserialised
    }
    ~CreationLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    CreationLock(const CreationLock&) = delete;
    CreationLock& operator=(const CreationLock&) = delete;

private:
    int fd_ = -1;
};

// The user's protection key from the Secret Service; created on first
// protect, never on unprotect (a missing key means nothing can be opened).
std::expected<SecureBytes, std::string> protection_key(bool create) {
    CreationLock serialised;
    auto stored = linux_secret::lookup(keyring_service, keyring_account);
    if (!stored) return std::unexpected(stored.error());
    if (!*stored) {
        if (!create) return std::unexpected(std::string("no protection key in the Secret Service"));
        SecureBytes key = random_secret(key_size);
        std::string text = base64_encode(key.data(), key.size());
        auto saved = linux_secret::store(keyring_service, keyring_account, "Velquor key protection", text);
        secure_wipe(text);
        if (!saved) return std::unexpected(saved.error());
        return key;
    }
    auto decoded = base64_decode(**stored);
    secure_wipe(**stored);
    if (!decoded || decoded->size() != key_size) {
        if (decoded) secure_wipe(decoded->data(), decoded->size());
        return std::unexpected(std::string("the Secret Service holds a malformed protection key"));
    }
    return SecureBytes::take(*decoded);
}

} // namespace

// The protected form: the 12-byte nonce, then the AES-256-GCM ciphertext and tag.
std::expected<std::vector<std::uint8_t>, std::string> account_protect(std::span<const std::uint8_t> data, bool protect) {
    auto key = protection_key(protect);
    if (!key) return std::unexpected(key.error());
    if (protect) {
        Bytes nonce = random_bytes(nonce_size);
        Bytes sealed = aes256_gcm_encrypt(key->span(), nonce, data);
        nonce.insert(nonce.end(), sealed.begin(), sealed.end());
        return nonce;
    }
    if (data.size() < nonce_size) return std::unexpected(std::string("protected data too short"));
    auto opened = aes256_gcm_decrypt(key->span(), data.first(nonce_size), data.subspan(nonce_size));
    if (!opened) return std::unexpected(std::string("protected data does not open with this user's key"));
    return std::vector<std::uint8_t>(opened->data(), opened->data() + opened->size());
}

} // namespace velquor::platform
