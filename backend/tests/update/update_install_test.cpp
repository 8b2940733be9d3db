/*
 * Calls update_install directly, with a local service that supplies the signed manifest and the
 * installer bytes. The installer is a shell script that records its arguments, and the recording
 * context notes the exit request, so the test process lives on to check it. A test first sets what
 * the service offers, then runs the install, then compares the returned error, the contents of
 * Velquor-Update and the recorded calls. Where the installer should have started,
 * installer_arguments() waits for its record, because the script runs alongside the test.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <ostream>
#include <thread>

#include "support/recording_context.h"
#include "test_service.h"
#include "update/update_install.h"
#include "update_support.h"

namespace velquor {
namespace {

// Expected for a wrong length as well as a wrong digest, and compared in full, so a change of
// wording must be made here too.
const std::string corrupted = "Die heruntergeladene Datei ist beschädigt oder verändert (Prüfsumme stimmt nicht).";
const std::string installer_name = "Velquor-Setup-0.3.20.exe";

// A stand-in installer: it writes its arguments, one a line, to the file that
// VELQUOR_TEST_INSTALLER_RECORD names, and ends. `padding` makes it longer.
std::string stand_in_installer(size_t padding = 0) {
    // The record is written under another name and then moved, so it is complete as soon as it
    // exists under its final name. `exit 0` comes before the padding, which sits in a comment
    // line, so the length can grow without changing what the script does.
    return "#!/bin/sh\n"
           "printf '%s\\n' \"$@\" > \"$VELQUOR_TEST_INSTALLER_RECORD.part\"\n"
           "mv \"$VELQUOR_TEST_INSTALLER_RECORD.part\" \"$VELQUOR_TEST_INSTALLER_RECORD\"\n"
           "exit 0\n# " +
           std::string(padding, 'x') + "\n";
}

class UpdateInstall : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(service.start());
        // Address, key and current version are passed in, so these tests don't depend on the
        // build's own. 0.3.19 is just below the 0.3.20 that offer() announces.
        source = UpdateSource{service.base(), testing::test_public_key_text(), "0.3.19"};
        std::filesystem::create_directories(temp());
        user.env().set("TMPDIR", temp().string());
        user.env().set("VELQUOR_TEST_INSTALLER_RECORD", record().string());
    }

    std::filesystem::path temp() const { return user.root() / "temp"; }
    std::filesystem::path folder() const { return temp() / "Velquor-Update"; }
    std::filesystem::path installer() const { return folder() / installer_name; }
    std::filesystem::path record() const { return user.root() / "installer-arguments.txt"; }

    // Offers version 0.3.20 whose installer is announced with `size` and
    // `sha256`, and serves `bytes` for it.
    void offer(const std::string& bytes, std::uint64_t size, const std::string& sha256) {
        // `size` and `sha256` go into the manifest unchecked against `bytes`; that is how a test
        // makes a signed announcement and its download disagree.
        service.set_update_file(installer_name, bytes);
        service.set_update_answer(
            200, testing::signed_answer(testing::manifest_text(source.base, "0.3.20", installer_name, size, sha256)));
    }
    void offer(const std::string& bytes) { offer(bytes, bytes.size(), testing::sha256_hex(bytes)); }

    // What the stand-in installer was started with, once it has run.
    std::optional<std::string> installer_arguments() {
        // Polls every 20 ms for up to ten seconds and gives nullopt if no record appears. A single
        // read is enough afterwards, thanks to the move at the end of the script.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!std::filesystem::exists(record())) {
            if (std::chrono::steady_clock::now() > until) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return testing::read_file(record());
    }

    testing::IsolatedUser user;
    testing::TestService service;
    // Tests may change it, for example its download_limit; GoogleTest builds a new fixture for
    // each test, so the change doesn't carry over.
    UpdateSource source;
    testing::RecordingContext context;
};

TEST_F(UpdateInstall, StartsTheCheckedInstallerSilentlyAndEndsTheProgram) {
    // A leftover folder from an earlier run goes first, whatever it holds.
    std::filesystem::create_directories(folder() / "alt" / "tief");
    testing::write_file(folder() / "alt" / "tief" / "rest.bin", "alt");
    // Same name as the new download: the old contents must be replaced, not kept or appended to.
    testing::write_file(folder() / installer_name, "eine alte, halbe Datei");

    std::string bytes = stand_in_installer(3 * 1024 * 1024 + 17); // many pieces
    offer(bytes);
    auto result = update_install(source, context);
    ASSERT_TRUE(result) << result.error();
    // Exactly one call, so the program is asked to end once and nothing else is sent through the
    // context.
    EXPECT_EQ(context.calls(), std::vector<std::string>{"exit 0"});
    auto arguments = installer_arguments();
    ASSERT_TRUE(arguments) << "the installer did not run";
    EXPECT_EQ(*arguments, "/VERYSILENT\n/SUPPRESSMSGBOXES\n/NORESTART\n");

    EXPECT_EQ(testing::read_file(installer()), bytes);
    EXPECT_FALSE(std::filesystem::exists(folder() / "alt"));
    struct stat info {};
    ASSERT_EQ(::stat(folder().c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also holds.
    EXPECT_EQ(info.st_mode & 0777, 0700u); // nobody else may swap the file

    auto requests = service.requests();
    ASSERT_EQ(requests.size(), 2u); // the command checks by itself, then downloads
    EXPECT_EQ(requests[0].path, "/v1/update");
    EXPECT_EQ(requests[1].path, "/v1/update/file/" + installer_name);
    // The installer is fetched without any authorization.
    EXPECT_FALSE(requests[1].authorization);
}

// How the served bytes differ from what the signed manifest announces.
struct DownloadCase {
    const char* name;
    int served_change; // bytes added to (or taken from) the announced installer
    bool wrong_digest;
    bool upper_case_digest;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DownloadCase. It shows the case's name in failure messages in place of raw bytes.
void PrintTo(const DownloadCase& c, std::ostream* os) { *os << c.name; }

class Downloads : public UpdateInstall, public ::testing::WithParamInterface<DownloadCase> {};

TEST_P(Downloads, StartOnlyWithTheAnnouncedLengthAndDigest) {
    const DownloadCase& c = GetParam();
    std::string announced = stand_in_installer(100000);
    std::string sha = testing::sha256_hex(announced);
    // Swapping one digit for another hex digit keeps the digest well formed, so the case fails on
    // the comparison and not on the format.
    if (c.wrong_digest) sha[10] = sha[10] == '0' ? '1' : '0';
    // std::toupper is undefined for negative values other than EOF, hence the cast to unsigned
    // char.
    if (c.upper_case_digest)
        for (char& ch : sha) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    std::string served = announced;
    if (c.served_change > 0) served += std::string(static_cast<size_t>(c.served_change), '#');
    if (c.served_change < 0) served.resize(served.size() - static_cast<size_t>(-c.served_change));
    // The manifest keeps the length of `announced`; with a change of -1 the service sends one byte
    // less than that.
    offer(served, announced.size(), sha);

    auto result = update_install(source, context);
    // Upper case isn't part of the condition: the digest has to match whatever the case of its
    // letters.
    bool accepted = c.served_change == 0 && !c.wrong_digest;
    if (accepted) {
        ASSERT_TRUE(result) << result.error();
        EXPECT_TRUE(installer_arguments());
        EXPECT_EQ(context.calls(), std::vector<std::string>{"exit 0"});
        return;
    }
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), corrupted);
    // After a mismatch the file is removed but its folder stays, no exit is requested and the
    // installer has not run.
    EXPECT_FALSE(std::filesystem::exists(installer()));
    EXPECT_TRUE(std::filesystem::is_directory(folder()));
    EXPECT_TRUE(context.calls().empty());
    EXPECT_FALSE(std::filesystem::exists(record()));
}

INSTANTIATE_TEST_SUITE_P(Cases, Downloads,
                         ::testing::Values(DownloadCase{"exact", 0, false, false},
                                           DownloadCase{"digest in upper case", 0, false, true},
                                           DownloadCase{"one byte short", -1, false, false},
                                           DownloadCase{"one byte long", 1, false, false},
                                           DownloadCase{"a megabyte long", 1 << 20, false, false},
                                           DownloadCase{"wrong digest", 0, true, false}));

TEST_F(UpdateInstall, RefusesWithoutANewerCheckedVersion) {
    struct Case {
        std::string answer;
        std::string error;
    };
    // The 64 hex digits keep the digest well formed, so each refusal comes from elsewhere. Version
    // 0.3.19 equals the current one and counts as no update; the last manifest is correctly signed
    // but points to another host.
    const Case cases[] = {
        {R"({"none":true})", "Es ist kein Update verfügbar."},
        {testing::signed_answer(testing::manifest_text(source.base, "0.3.19", installer_name, 5, std::string(64, 'a'))),
         "Es ist kein Update verfügbar."},
        {to_json_text({{"payload", testing::manifest_text(source.base, "0.3.20", installer_name, 5, std::string(64, 'a'))},
                       {"signature", ""}}),
         "Signatur ungültig"},
        {testing::signed_answer(testing::manifest_text("http://127.0.0.2:9", "0.3.20", installer_name, 5,
                                                       std::string(64, 'a'))),
         "Update-Angaben sind ungültig"},
    };
    for (const Case& c : cases) {
        service.set_update_answer(200, c.answer);
        auto result = update_install(source, context);
        ASSERT_FALSE(result) << c.answer;
        EXPECT_EQ(result.error(), c.error);
    }
    // The folder is created after the check has passed, so its absence shows that each case
    // stopped before the download.
    EXPECT_FALSE(std::filesystem::exists(folder())); // nothing was downloaded
    EXPECT_TRUE(context.calls().empty());
}

TEST_F(UpdateInstall, AFailedDownloadSaysWhy) {
    // The manifest is valid and newer, but no file was set for the service, so the download
    // request gets the 404.
    service.set_update_answer(
        200, testing::signed_answer(testing::manifest_text(source.base, "0.3.20", installer_name, 5, std::string(64, 'a'))));
    auto result = update_install(source, context);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Download fehlgeschlagen: HTTP-Status 404");
    EXPECT_FALSE(std::filesystem::exists(installer()));
    EXPECT_TRUE(context.calls().empty());
}

TEST_F(UpdateInstall, ADownloadBeyondItsTimeLimitLeavesThePartialFileForTheNextRun) {
    std::string bytes = stand_in_installer(200000);
    offer(bytes);
    service.set_stall_downloads(true);
    // The service stalls after half of the bytes, so the limit of 700 ms ends the download. It is
    // short to keep the test quick.
    source.download_limit = std::chrono::milliseconds(700);
    auto result = update_install(source, context);
    service.set_stall_downloads(false);
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().starts_with("Download fehlgeschlagen: Timeout")) << result.error();
    // Unlike a file with a wrong digest, a download cut short stays on disk, here with exactly the
    // half that was sent.
    ASSERT_TRUE(std::filesystem::exists(installer()));
    EXPECT_EQ(std::filesystem::file_size(installer()), bytes.size() / 2);
    EXPECT_TRUE(context.calls().empty());

    // With the stall lifted and a generous limit, the second run must replace the half file with
    // the whole one.
    source.download_limit = std::chrono::seconds(30);
    result = update_install(source, context);
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(testing::read_file(installer()), bytes);
    EXPECT_TRUE(installer_arguments());
}

TEST_F(UpdateInstall, AnInstallerThatCannotStartIsReported) {
    // Length and digest match this text, so the download is accepted and the failure comes from
    // starting it: the system refuses a file that is neither a binary nor a script with ENOEXEC,
    // 8. Without a running installer the program must not be told to exit.
    offer("kein Programm, nur Text\n");
    auto result = update_install(source, context);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Installer konnte nicht gestartet werden: Exec format error (os error 8)");
    EXPECT_TRUE(context.calls().empty());
}

TEST_F(UpdateInstall, ADownloadFolderThatCannotBeMadeGivesTheSystemsText) {
    // A valid offer is needed, since the check comes before the folder is made.
    offer(stand_in_installer());
    testing::write_file(user.root() / "no-folder", "");
    // TMPDIR now names a regular file, so creating Velquor-Update beneath it fails with ENOTDIR,
    // 20. The error is passed on without a prefix.
    user.env().set("TMPDIR", (user.root() / "no-folder").string());
    auto result = update_install(source, context);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Not a directory (os error 20)");
    EXPECT_TRUE(context.calls().empty());
}

} // namespace
} // namespace velquor
