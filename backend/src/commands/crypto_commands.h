#pragma once
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command.h"
#include "crypto/records.h"

namespace velquor {

// The argument kinds CryptoMeta and Sealed, with the command layer's argument error.
std::expected<CryptoMeta, std::string> crypto_meta_arg(const ArgReader& args, std::string_view key);
std::expected<Sealed, std::string> sealed_arg(const ArgReader& args, std::string_view key);

// crypto_setup, crypto_unlock, crypto_lock, crypto_status, crypto_remember,
// crypto_encrypt, crypto_decrypt, crypto_recover, crypto_change_password.
void add_crypto_commands(std::vector<Command>& table);

} // namespace velquor
