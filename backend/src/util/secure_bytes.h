#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velquor {

// Overwrites memory with zeros in a way the compiler may not drop.
void secure_wipe(void* data, std::size_t size);
inline void secure_wipe(std::string& text) { secure_wipe(text.data(), text.size()); }

// Bytes that hold key material: zeroed when dropped, overwritten or moved
// from. The size is fixed at construction so no reallocation leaves a copy.
class SecureBytes {
public:
    SecureBytes() = default;
    explicit SecureBytes(std::size_t size) : bytes_(size) {}
    SecureBytes(const std::uint8_t* data, std::size_t size) : bytes_(data, data + size) {}
    explicit SecureBytes(std::span<const std::uint8_t> bytes) : bytes_(bytes.begin(), bytes.end()) {}
    // Takes the text's bytes and wipes the text.
    static SecureBytes take(std::string& text);
    // Takes the vector's buffer and leaves the vector empty.
    static SecureBytes take(std::vector<std::uint8_t>& bytes);

    SecureBytes(const SecureBytes&) = default;
    SecureBytes(SecureBytes&& other) noexcept : bytes_(std::move(other.bytes_)) { other.bytes_.clear(); }
    SecureBytes& operator=(const SecureBytes& other);
    SecureBytes& operator=(SecureBytes&& other) noexcept;
    ~SecureBytes() { wipe(); }

    void wipe() noexcept;
    std::uint8_t* data() { return bytes_.data(); }
    const std::uint8_t* data() const { return bytes_.data(); }
    std::size_t size() const { return bytes_.size(); }
    bool empty() const { return bytes_.empty(); }
    std::span<const std::uint8_t> span() const { return bytes_; }
    std::string_view view() const { return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()}; }
    bool operator==(const SecureBytes& other) const { return bytes_ == other.bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

} // namespace velquor
