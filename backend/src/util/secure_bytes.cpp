/*
 * Zeroes key material before its memory is released or reused. Assignments and the destructor go
 * through wipe, which clears the contents before emptying the vector.
 */
#include "util/secure_bytes.h"

namespace velquor {

void secure_wipe(void* data, std::size_t size) {
    volatile auto* bytes = static_cast<volatile std::uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = 0;
}

SecureBytes SecureBytes::take(std::string& text) {
    SecureBytes bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    secure_wipe(text);
    return bytes;
}

SecureBytes SecureBytes::take(std::vector<std::uint8_t>& bytes) {
    SecureBytes owned;
    // The buffer itself changes hands, so no second copy of the bytes arises.
    owned.bytes_ = std::move(bytes);
    bytes.clear();
    return owned;
}

SecureBytes& SecureBytes::operator=(const SecureBytes& other) {
    if (this == &other) return *this;
    // Wiped first, because assigning a shorter value or reallocating would leave old bytes behind.
    wipe();
    bytes_ = other.bytes_;
    return *this;
}

SecureBytes& SecureBytes::operator=(SecureBytes&& other) noexcept {
    if (this == &other) return *this;
    wipe();
    bytes_ = std::move(other.bytes_);
    other.bytes_.clear();
    return *this;
}

void SecureBytes::wipe() noexcept {
    secure_wipe(bytes_.data(), bytes_.size());
    bytes_.clear();
}

} // namespace velquor
