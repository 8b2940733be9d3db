/*
 * Runs the update check against a local test service and compares the outcome with exact versions
 * or error texts. A table of answers, most of them built from one valid manifest with a single
 * change, feeds a parameterised test; separate tests cover the request, the built-in key, the
 * program's own version, timeouts and a signature made by Node. The fixture starts the service
 * first and then builds the source from its address, and each test sets the service's answer
 * before it calls check_update. Since each bad answer differs from a good one in one respect, the
 * expected error also shows which check refused it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <ostream>

#include "platform/process.h"
#include "test_service.h"
#include "update/update_check.h"
#include "update_support.h"
#include "util/json_depth.h"

namespace velquor {
namespace {

using nlohmann::ordered_json;
using testing::signed_answer;

const std::string some_sha = std::string(64, 'a');

// A manifest for the service at `base`, with members replaced (null: removed).
std::string manifest(const std::string& base, const ordered_json& changes = ordered_json::object()) {
    // This is newer than the fixture's own version, 0.3.19, so the manifest is offered when
    // nothing is changed.
    ordered_json m{{"version", "0.3.20"},
                   {"file", "Velquor-Setup-0.3.20.exe"},
                   {"size", 1234},
                   {"sha256", some_sha},
                   {"notes", "Schneller"},
                   {"url", base + "/v1/update/file/Velquor-Setup-0.3.20.exe"}};
    for (const auto& [key, value] : changes.items()) {
        // Because null removes a member, this function cannot produce a member whose value is
        // null; the "notes null" case edits the text instead.
        if (value.is_null()) m.erase(key);
        else m[key] = value;
    }
    return m.dump();
}

// A manifest whose url follows its file name.
std::string manifest_for_file(const std::string& base, const std::string& file) {
    // With the url following the name, a refusal comes from the file name itself and not from a
    // mismatch between the two.
    return manifest(base, {{"file", file}, {"url", base + "/v1/update/file/" + file}});
}

std::string replace(std::string text, const std::string& from, const std::string& to) {
    // Only the first occurrence is replaced, and text without a match comes back unchanged.
    // Replacing "{" therefore puts new members at the front of the outermost object.
    auto at = text.find(from);
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

std::string signature_of(const std::string& payload) {
    const auto& key = testing::test_key();
    // The 64 signature bytes become 88 Base64 characters, the last two of them padding; the cases
    // below that damage the text depend on this.
    return base64_encode(testing::sign_ed25519(key.seed, key.public_key, payload));
}

constexpr const char* none = "";
// These texts are compared in full, so a change of wording in the program has to be repeated here.
constexpr const char* invalid = "Antwort des Servers ist ungültig";
constexpr const char* bad_signature = "Signatur ungültig";
constexpr const char* not_matching = "Signatur des Updates stimmt nicht";
constexpr const char* bad_version = "Version ungültig";
constexpr const char* bad_details = "Update-Angaben sind ungültig";

// One answer of the service and what the check makes of it: an offered
// version, none (empty), or an error text.
struct CheckCase {
    const char* name;
    // A function and not a text, because the manifest's url must contain the service's address,
    // which is known only once the service runs.
    std::function<std::string(const std::string& base)> body;
    const char* version; // when the check succeeds; "" for none
    const char* error;   // when it fails
    int status = 200;
};

// GoogleTest finds this function by its name and the argument's type, and then shows the case name
// instead of the raw bytes of the struct.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

CheckCase offers(const char* name, std::function<std::string(const std::string&)> body, const char* version) {
    // The null error marks a case that must succeed; UpdateAnswers picks its branch by that
    // pointer.
    return {name, std::move(body), version, nullptr};
}
CheckCase fails(const char* name, std::function<std::string(const std::string&)> body, const char* error,
                int status = 200) {
    return {name, std::move(body), nullptr, error, status};
}
std::function<std::string(const std::string&)> fixed(std::string body) {
    // The address is ignored, since these bodies contain no url.
    return [body](const std::string&) { return body; };
}
std::function<std::string(const std::string&)> signed_manifest(ordered_json changes) {
    // The changes go in before signing, so the signature is valid and the refusal must come from
    // the manifest's content.
    return [changes](const std::string& base) { return signed_answer(manifest(base, changes)); };
}
std::function<std::string(const std::string&)> signed_payload(std::function<std::string(const std::string&)> payload) {
    // Signs a payload exactly as given, for texts that manifest cannot build, such as repeated
    // members or numbers in an unusual notation.
    return [payload](const std::string& base) { return signed_answer(payload(base)); };
}

// Version cases compare number by number: 0.10.0 is newer than 0.3.19 although it sorts lower as
// text, and 0.03.019 equals it. The older version with a foreign url and size 0 gives no update
// instead of an error, so versions are compared before the details are checked. Limits are tried
// on both sides: 209715200 bytes, which is 200 * 1024 * 1024, is accepted and one byte more is
// refused.
const CheckCase check_cases[] = {
    offers("none", fixed(R"({"none":true})"), none),
    offers("none with white space and other members", fixed(" \n{\"x\":1, \"none\" : true }\t"), none),
    fails("none false without payload", fixed(R"({"none":false})"), invalid),
    fails("none as 1", fixed(R"({"none":1})"), invalid),
    fails("not JSON", fixed("<html>Wartung</html>"), invalid),
    fails("empty body", fixed(""), invalid),
    fails("byte order mark", fixed("\xEF\xBB\xBF{\"none\":true}"), invalid),
    fails("not UTF-8", fixed("{\"none\":true}\xFF"), "stream did not contain valid UTF-8"),
    fails("error status", fixed(R"({"none":true})"), "HTTP-Status 503", 503),
    // Nested deeper than any answer the program reads, in the answer or in
    // the signed payload.
    fails("nested too deep", fixed(R"({"none":true,"x":)" + std::string(json_read_depth, '[') +
                                   std::string(json_read_depth, ']') + "}"), invalid),
    fails("payload nested too deep",
          signed_payload([](const std::string& base) {
              // The arrays alone reach json_read_depth and the object around them adds one more
              // level. The payload is signed correctly, so only its depth can be the reason for
              // the refusal.
              return replace(manifest(base, {}), "{", "{\"x\":" + std::string(json_read_depth, '[') +
                                                          std::string(json_read_depth, ']') + ",");
          }),
          invalid),

    offers("newer patch", signed_manifest({}), "0.3.20"),
    offers("newer minor", signed_manifest({{"version", "0.10.0"}}), "0.10.0"),
    offers("newer major", signed_manifest({{"version", "1.0.0"}}), "1.0.0"),
    offers("equal version", signed_manifest({{"version", "0.3.19"}}), none),
    offers("equal with leading zeros", signed_manifest({{"version", "0.03.019"}}), none),
    offers("older version", signed_manifest({{"version", "0.2.99"}}), none),
    offers("older version pointing elsewhere",
           signed_manifest({{"version", "0.3.18"}, {"url", "https://evil.example/x.exe"}, {"size", 0}}), none),
    fails("two numbers", signed_manifest({{"version", "0.4"}}), bad_version),
    fails("four numbers", signed_manifest({{"version", "0.3.19.1"}}), bad_version),
    fails("pre-release", signed_manifest({{"version", "1.0.0-beta"}}), bad_version),

    fails("payload changed in white space after signing",
          [](const std::string& base) {
              std::string payload = manifest(base);
              // The signature covers the exact bytes of the payload. A trailing space leaves the
              // JSON's meaning alone but must still break the signature.
              return to_json_text({{"payload", payload + " "}, {"signature", signature_of(payload)}});
          },
          not_matching),
    fails("version changed after signing",
          [](const std::string& base) {
              std::string payload = manifest(base);
              return to_json_text(
                  {{"payload", replace(payload, "0.3.20\"", "0.3.21\"")}, {"signature", signature_of(payload)}});
          },
          not_matching),
    fails("signed by another key",
          [](const std::string& base) {
              std::string payload = manifest(base);
              // The signature has the right form but comes from a different seed, so it gets as
              // far as the verification and fails there.
              Bytes signature = testing::sign_ed25519(Bytes(32, 0x42), {}, payload);
              return to_json_text({{"payload", payload}, {"signature", base64_encode(signature)}});
          },
          not_matching),
    fails("signature without padding",
          [](const std::string& base) {
              std::string payload = manifest(base);
              std::string signature = signature_of(payload);
              // Drops the two padding characters, leaving 86 of 88. The decoder is expected to
              // insist on padding, so the error concerns the signature's form and not its match.
              return to_json_text({{"payload", payload}, {"signature", signature.substr(0, signature.size() - 2)}});
          },
          bad_signature),
    fails("signature of 63 bytes",
          [](const std::string& base) {
              std::string payload = manifest(base);
              // Encoded again after the cut, so the Base64 is valid and only the length of 63
              // bytes is wrong.
              Bytes short_signature = base64_decode(signature_of(payload)).value();
              short_signature.pop_back();
              return to_json_text({{"payload", payload}, {"signature", base64_encode(short_signature)}});
          },
          bad_signature),
    fails("signature with a line break",
          [](const std::string& base) {
              std::string payload = manifest(base);
              std::string signature = signature_of(payload);
              // Position 44 is the middle of the 88 characters. Some decoders skip line breaks;
              // this one must not.
              return to_json_text({{"payload", payload}, {"signature", signature.insert(44, "\n")}});
          },
          bad_signature),
    fails("unsigned", [](const std::string& base) { return to_json_text({{"payload", manifest(base)}, {"signature", ""}}); },
          bad_signature),
    fails("signature missing", [](const std::string& base) { return to_json_text({{"payload", manifest(base)}}); },
          invalid),
    fails("payload as an object",
          [](const std::string& base) {
              // The payload has to be a text, because the signature is over its bytes and an
              // object would have to be written out again first.
              return to_json_text({{"payload", Json::parse(manifest(base))}, {"signature", signature_of(manifest(base))}});
          },
          invalid),
    fails("payload given twice",
          [](const std::string& base) {
              std::string payload = manifest(base);
              // Put together by hand, because a Json object holds each name once and could not
              // express the repetition. Both values are equal, and the answer is still refused.
              return "{\"payload\":" + Json(payload).dump() + ",\"payload\":" + Json(payload).dump() +
                     ",\"signature\":\"" + signature_of(payload) + "\"}";
          },
          invalid),
    offers("signed answer as an array",
           [](const std::string& base) {
               std::string payload = manifest(base);
               // An array is read by position, payload first and signature second, as an
               // alternative to the object form.
               return to_json_text(Json::array({payload, signature_of(payload)}));
           },
           "0.3.20"),
    fails("array of three",
          [](const std::string& base) {
              std::string payload = manifest(base);
              return to_json_text(Json::array({payload, signature_of(payload), "x"}));
          },
          invalid),

    offers("manifest as an array of six",
           signed_payload([](const std::string& base) {
               // The positions are version, file, size, sha256, notes and url. The next case
               // leaves out the last one, and no default takes its place.
               return Json::array({"0.3.20", "Velquor-Setup-0.3.20.exe", 5, some_sha, "",
                                   base + "/v1/update/file/Velquor-Setup-0.3.20.exe"})
                   .dump();
           }),
           "0.3.20"),
    fails("manifest as an array of five", signed_payload([](const std::string&) {
              return Json::array({"0.3.20", "Velquor-Setup-0.3.20.exe", 5, some_sha, ""}).dump();
          }),
          invalid),
    fails("signed payload that is no JSON", signed_payload([](const std::string&) { return "version 0.3.20"; }),
          invalid),
    fails("signed payload with text after it", signed_payload([](const std::string& base) { return manifest(base) + "x"; }),
          invalid),
    fails("member given twice", signed_payload([](const std::string& base) {
              // The added member has the same value as the existing one, so it is the repetition
              // that is refused and not a contradiction.
              return replace(manifest(base), "{", R"({"version":"0.3.20",)");
          }),
          invalid),
    offers("unknown members, also twice", signed_payload([](const std::string& base) {
               // Unknown members are skipped, so repeating them does no harm, unlike a repeated
               // known member.
               return replace(manifest(base), "{", R"({"extra":1,"extra":[2],)");
           }),
           "0.3.20"),
    offers("without notes", signed_manifest({{"notes", nullptr}}), "0.3.20"),
    fails("notes null", signed_payload([](const std::string& base) {
              // Leaving notes out is allowed, as the case before shows, but an explicit null is
              // not a text and is refused.
              return replace(manifest(base), "\"Schneller\"", "null");
          }),
          invalid),
    fails("url missing", signed_manifest({{"url", nullptr}}), invalid),
    fails("file as a number", signed_manifest({{"file", 7}}), invalid),
    fails("size with a fraction", signed_payload([](const std::string& base) {
              // The size comes before the url in the text, so the first 1234 is the size even if
              // the port in the address contains the same digits.
              return replace(manifest(base), "1234", "1234.0");
          }),
          invalid),
    fails("size with an exponent", signed_payload([](const std::string& base) {
              // 1e3 is the whole number 1000, yet the notation is refused: the size must be
              // written as a plain integer.
              return replace(manifest(base), "1234", "1e3");
          }),
          invalid),
    fails("size negative", signed_manifest({{"size", -1}}), invalid),
    fails("size as a text", signed_manifest({{"size", "1234"}}), invalid),
    fails("size beyond 64 bits", signed_payload([](const std::string& base) {
              // This is 2^64, one more than an unsigned 64-bit integer can hold; it must be
              // refused and not wrap round to 0.
              return replace(manifest(base), "1234", "18446744073709551616");
          }),
          invalid),

    offers("size of 200 MiB", signed_manifest({{"size", 209715200}}), "0.3.20"),
    fails("size above 200 MiB", signed_manifest({{"size", 209715201}}), bad_details),
    fails("size 0", signed_manifest({{"size", 0}}), bad_details),
    fails("url on another host", signed_manifest({{"url", "http://127.0.0.2:1/v1/update/file/Velquor-Setup-0.3.20.exe"}}),
          bad_details),
    fails("url with another scheme", [](const std::string& base) {
              // Host, port and path stay as they are and only the scheme changes, so a comparison
              // that ignored the scheme would let this through.
              return signed_answer(manifest(base, {{"url", replace(base, "http:", "https:") +
                                                                "/v1/update/file/Velquor-Setup-0.3.20.exe"}}));
          },
          bad_details),
    fails("url naming another file", [](const std::string& base) {
              // The url is on the right host and well formed, but names 0.3.21 while the file
              // member says 0.3.20.
              return signed_answer(manifest(base, {{"url", base + "/v1/update/file/Velquor-Setup-0.3.21.exe"}}));
          },
          bad_details),
    fails("file name in lower case",
          [](const std::string& base) { return signed_answer(manifest_for_file(base, "velquor-setup-0.3.20.exe")); },
          bad_details),
    fails("file name with a space",
          [](const std::string& base) { return signed_answer(manifest_for_file(base, "Velquor-Setup-0 3.exe")); },
          bad_details),
    fails("file name with a path",
          [](const std::string& base) { return signed_answer(manifest_for_file(base, "Velquor-Setup-/../x.exe")); },
          bad_details),
    fails("file name without .exe",
          [](const std::string& base) { return signed_answer(manifest_for_file(base, "Velquor-Setup-0.3.20")); },
          bad_details),
    fails("sha256 of 63 characters", signed_manifest({{"sha256", std::string(63, 'a')}}), bad_details),
    fails("sha256 of 65 characters", signed_manifest({{"sha256", std::string(65, 'a')}}), bad_details),
    offers("sha256 of 64 characters that are no digits", signed_manifest({{"sha256", std::string(64, 'z')}}), "0.3.20"),
};

class UpdateCheck : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT in SetUp makes GoogleTest skip the test body, so no test runs against a
        // service that did not start.
        ASSERT_TRUE(service.start());
        // The signatures in this file come from the test key, so its public half is installed as
        // the built-in key. The own version lies one patch below the manifest's default.
        source = UpdateSource{service.base(), testing::test_public_key_text(), "0.3.19"};
    }

    testing::TestService service;
    // Tests that need other settings change a copy, so the rest of the test can still use this
    // one.
    UpdateSource source;
};

class UpdateAnswers : public UpdateCheck, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(UpdateAnswers, AreTakenOrRefusedInOrder) {
    const CheckCase& c = GetParam();
    // The service is already running, so its address can go into the body. The answer must be in
    // place before the check sends its request.
    service.set_update_answer(c.status, c.body(service.base()));
    auto result = check_update(source);
    if (c.error) {
        // The result has two levels: the outer one tells success from error, and the inner one
        // tells whether a version is offered. The message prints what was wrongly accepted.
        ASSERT_FALSE(result) << (*result ? (*result)->version : "none");
        EXPECT_EQ(result.error(), c.error);
        return;
    }
    ASSERT_TRUE(result) << result.error();
    // An empty version in the table means a successful check that offers nothing, which is not the
    // same as an error.
    if (std::string(c.version).empty()) {
        EXPECT_FALSE(*result) << (*result)->version;
    } else {
        ASSERT_TRUE(*result);
        EXPECT_EQ((*result)->version, c.version);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, UpdateAnswers, ::testing::ValuesIn(check_cases));

TEST_F(UpdateCheck, AsksWithoutTokenOrBodyAndReturnsTheWholeManifest) {
    // Upper and lower case are mixed on purpose: the hash is expected back in lower case, so that
    // it can be compared with a computed one as text.
    std::string sha = "ABCDEF0123456789abcdef0123456789ABCDEF0123456789abcdef0123456789";
    service.set_update_answer(200, signed_answer(manifest(source.base, {{"sha256", sha}, {"size", 77}})));
    auto result = check_update(source);
    ASSERT_TRUE(result && *result) << (result ? "none" : result.error());
    const UpdateManifest& m = **result;
    EXPECT_EQ(m.version, "0.3.20");
    EXPECT_EQ(m.file, "Velquor-Setup-0.3.20.exe");
    EXPECT_EQ(m.size, 77u);
    EXPECT_EQ(m.sha256, "abcdef0123456789abcdef0123456789abcdef0123456789abcdef0123456789");
    EXPECT_EQ(m.notes, "Schneller");
    EXPECT_EQ(m.url, source.base + "/v1/update/file/Velquor-Setup-0.3.20.exe");

    // A manifest without notes is accepted, and the member then reads as an empty text.
    service.set_update_answer(200, signed_answer(manifest(source.base, {{"notes", nullptr}})));
    result = check_update(source);
    ASSERT_TRUE(result && *result);
    EXPECT_EQ((*result)->notes, "");

    auto requests = service.requests();
    // One request for each of the two checks above; a retry or an extra request would show up
    // here.
    ASSERT_EQ(requests.size(), 2u);
    for (const auto& request : requests) {
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.path, "/v1/update");
        EXPECT_FALSE(request.authorization);
        EXPECT_EQ(request.body, "");
    }
}

TEST_F(UpdateCheck, TheBuiltInKeyIsCheckedAfterTheAnswerAndBeforeTheSignature) {
    // The signature is bad as well. If it were looked at before the key, the cases below would
    // report the signature's error instead of the key's.
    service.set_update_answer(200, to_json_text({{"payload", manifest(source.base)}, {"signature", "kurz"}}));
    // Apart from the empty one, these texts differ only in how they end: cut short, without
    // padding, with another last character, and with too much padding. Each must be refused as a
    // text, before the key's value matters.
    for (const char* key : {"", "wy49f1BS5LVyl7AQBA/e2JBhqUlLzuSn/cp7o9W8vG", "wy49f1BS5LVyl7AQBA/e2JBhqUlLzuSn/cp7o9W8vGw",
                            "wy49f1BS5LVyl7AQBA/e2JBhqUlLzuSn/cp7o9W8vGx=", "wy49f1BS5LVyl7AQBA/e2JBhqUlLzuSn/cp7o9W8vGw=="}) {
        UpdateSource wrong = source;
        wrong.public_key = key;
        auto result = check_update(wrong);
        ASSERT_FALSE(result) << key;
        EXPECT_EQ(result.error(), "Schlüssel ungültig") << key;
    }
    // 32 bytes that are no usable key: the verifier says why.
    for (const Bytes& key : {Bytes(32, 0x02), Bytes(32, 0x00)}) {
        UpdateSource broken = source;
        broken.public_key = base64_encode(key);
        auto result = check_update(broken);
        ASSERT_FALSE(result);
        // These keys are well-formed Base64 of the right length, so neither the error for an
        // unreadable key nor the one for the signature may appear. The verifier's wording is left
        // open and only has to be there.
        EXPECT_NE(result.error(), "Schlüssel ungültig");
        EXPECT_NE(result.error(), bad_signature);
        EXPECT_FALSE(result.error().empty());
    }

    // An answer that is no signed answer fails before the key is looked at.
    service.set_update_answer(200, R"({"payload":1})");
    UpdateSource no_key = source;
    no_key.public_key = "";
    auto result = check_update(no_key);
    ASSERT_FALSE(result);
    // The key in no_key is invalid too, so this text shows that the form of the answer is judged
    // first.
    EXPECT_EQ(result.error(), invalid);
}

TEST_F(UpdateCheck, OwnVersionThatIsNoVersionFails) {
    service.set_update_answer(200, signed_answer(manifest(source.base)));
    UpdateSource odd = source;
    // Two numbers where three are required. The program's own version is held to the same rule as
    // the manifest's and gives the same error.
    odd.own_version = "0.3";
    auto result = check_update(odd);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), bad_version);
}

TEST_F(UpdateCheck, NoAnswerWithinTheLimitFailsWithTheClientsDescription) {
    service.set_hang(true);
    UpdateSource hurried = source;
    // Far below what a person would wait for, so that the test ends quickly while the service
    // holds back its answer.
    hurried.check_limit = std::chrono::milliseconds(300);
    auto result = check_update(hurried);
    // Switched off before the assertions, because a failed ASSERT leaves the test at once and
    // would skip this line.
    service.set_hang(false);
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().find("Timeout"), std::string::npos) << result.error();

    UpdateSource nobody = source;
    // Nothing is expected to listen on this port, so the connection itself fails. That text
    // depends on the system, so the test asks only for some description.
    nobody.base = "http://127.0.0.1:1";
    result = check_update(nobody);
    ASSERT_FALSE(result);
    EXPECT_FALSE(result.error().empty());
}

// Node's own Ed25519 signer, an implementation independent of the verifier.
TEST_F(UpdateCheck, AcceptsASignatureMadeByNode) {
    testing::TempDir io;
    // The notes contain characters of two and three bytes in UTF-8, so signer and verifier must
    // agree on bytes and not on characters.
    std::string payload = manifest(source.base, {{"notes", "Grüße \u2013 neu"}});
    testing::write_file(io.path() / "payload", payload);
    // With -e there is no script path, so process.argv[1] is the first argument after the script:
    // the key file, then the payload, then the file for the signature. The null passed to sign
    // names no digest, because Ed25519 does its own hashing.
    const char* script =
        "const c=require('crypto'),fs=require('fs');"
        "const key=c.createPrivateKey({key:JSON.parse(fs.readFileSync(process.argv[1],'utf8')),format:'jwk'});"
        "fs.writeFileSync(process.argv[3],c.sign(null,fs.readFileSync(process.argv[2]),key).toString('base64'));";
    auto code = platform::run_and_wait("node", {"-e", script, testing::key_file(), (io.path() / "payload").string(),
                                               (io.path() / "signature").string()});
    // Failing to start node and node ending with an error are told apart: the first is an error in
    // code, the second a non-zero value checked next.
    ASSERT_TRUE(code) << "node could not be started: " << code.error().message();
    ASSERT_EQ(*code, 0);
    std::string signature = testing::read_file(io.path() / "signature");
    EXPECT_EQ(signature, signature_of(payload)); // Ed25519 signatures are deterministic

    // The answer carries the signature as Node wrote it, so the check accepts the work of a
    // foreign signer and not only that of the test support code.
    service.set_update_answer(200, to_json_text({{"payload", payload}, {"signature", signature}}));
    auto result = check_update(source);
    ASSERT_TRUE(result && *result) << (result ? "none" : result.error());
    EXPECT_EQ((*result)->notes, "Grüße \u2013 neu");
}

} // namespace
} // namespace velquor
