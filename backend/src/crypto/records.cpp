/*
 * Turns the sealed values and the master-password metadata into JSON and back. Reading has two
 * stages: members_of finds the members in either the object or the array form and puts them in
 * declared order, then each one is converted by its type, with read_crypto_meta calling
 * read_sealed for the two wraps. The first problem met ends the reading with its text. Only shape
 * and types are checked here, not the version's value or the base64.
 */
#include "crypto/records.h"

#include <array>
#include <limits>
#include <string_view>

namespace velquor {
namespace {

std::string invalid_type(const Json& found, std::string_view expected) {
    return "invalid type: " + json_kind_name(found) + ", expected " + std::string(expected);
}

std::string missing_field(std::string_view name) { return "missing field `" + std::string(name) + "`"; }

// The members of a record in declared order, taken from either form.
template <size_t N>
using Members = std::array<const Json*, N>;

template <size_t N>
std::expected<Members<N>, std::string> members_of(const Json& value, const std::array<std::string_view, N>& names,
                                                  std::string_view record) {
    // The pointers refer into `value`, which must outlive them; no JSON is copied.
    Members<N> members;
    if (value.is_object()) {
        for (size_t i = 0; i < N; ++i) {
            auto found = value.find(names[i]);
            // Names are tried in declared order, so with several missing the first declared one is
            // reported.
            if (found == value.end()) return std::unexpected(missing_field(names[i]));
            members[i] = &*found;
        }
        return members;
    }
    if (value.is_array()) {
        // The array form has no names to go by, so a shorter or longer array is refused rather
        // than matched in part.
        if (value.size() != N)
            return std::unexpected("invalid length " + std::to_string(value.size()) + ", expected " +
                                   std::string(record) + " with " + std::to_string(N) + " elements");
        for (size_t i = 0; i < N; ++i) members[i] = &value[i];
        return members;
    }
    return std::unexpected(invalid_type(value, record));
}

std::expected<std::string, std::string> text_member(const Json& value) {
    if (!value.is_string()) return std::unexpected(invalid_type(value, "a string"));
    return value.get<std::string>();
}

std::expected<std::uint32_t, std::string> u32_member(const Json& value) {
    // The range test comes before the cast, which would otherwise wrap: 4294967295 is accepted,
    // while 4294967296 would become 0 and is instead reported as an invalid value.
    if (auto whole = whole_number(value); whole && *whole <= std::numeric_limits<std::uint32_t>::max())
        return static_cast<std::uint32_t>(*whole);
    if (value.is_number_integer() || value.is_number_unsigned())
        return std::unexpected("invalid value: " + json_kind_name(value) + ", expected u32");
    return std::unexpected(invalid_type(value, "u32"));
}

} // namespace

// Each inner pair starts with a string, so the JSON library builds an object and not an array of
// arrays.
OrderedJson to_json(const Sealed& sealed) { return {{"n", sealed.n}, {"c", sealed.c}}; }

OrderedJson to_json(const CryptoMeta& meta) {
    return {{"v", meta.v},         {"iter", meta.iter},           {"salt", meta.salt},
            {"saltRec", meta.saltRec}, {"wrapPw", to_json(meta.wrapPw)}, {"wrapRec", to_json(meta.wrapRec)}};
}

std::expected<Sealed, std::string> read_sealed(const Json& value) {
    // The order is the array form's layout and must agree with the indexes used below and with
    // to_json.
    static constexpr std::array<std::string_view, 2> names{"n", "c"};
    auto members = members_of(value, names, "struct Sealed");
    if (!members) return std::unexpected(members.error());
    Sealed sealed;
    auto n = text_member(*(*members)[0]);
    if (!n) return std::unexpected(n.error());
    auto c = text_member(*(*members)[1]);
    if (!c) return std::unexpected(c.error());
    sealed.n = std::move(*n);
    sealed.c = std::move(*c);
    return sealed;
}

std::expected<CryptoMeta, std::string> read_crypto_meta(const Json& value) {
    static constexpr std::array<std::string_view, 6> names{"v", "iter", "salt", "saltRec", "wrapPw", "wrapRec"};
    auto members = members_of(value, names, "struct CryptoMeta");
    if (!members) return std::unexpected(members.error());
    const auto& m = *members;
    CryptoMeta meta;
    auto v = u32_member(*m[0]);
    if (!v) return std::unexpected(v.error());
    auto iter = u32_member(*m[1]);
    if (!iter) return std::unexpected(iter.error());
    auto salt = text_member(*m[2]);
    if (!salt) return std::unexpected(salt.error());
    auto salt_rec = text_member(*m[3]);
    if (!salt_rec) return std::unexpected(salt_rec.error());
    // A wrap may take either form whatever the outer record uses, and its error does not say which
    // of the two wraps it came from.
    auto wrap_pw = read_sealed(*m[4]);
    if (!wrap_pw) return std::unexpected(wrap_pw.error());
    auto wrap_rec = read_sealed(*m[5]);
    if (!wrap_rec) return std::unexpected(wrap_rec.error());
    meta.v = *v;
    meta.iter = *iter;
    meta.salt = std::move(*salt);
    meta.saltRec = std::move(*salt_rec);
    meta.wrapPw = std::move(*wrap_pw);
    meta.wrapRec = std::move(*wrap_rec);
    return meta;
}

} // namespace velquor
