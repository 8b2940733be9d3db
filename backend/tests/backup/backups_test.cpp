/*
 * Runs the backup functions against a data folder on disk, then inspects the files, the listing or
 * the text they give back. A typical test writes data.json with a chosen modification time, makes
 * copies at a chosen call time and compares the names that remain. The two times are independent:
 * the call time goes into the name and so decides what is pruned, while the modification time
 * travels with the copy and orders the listing. The functions take no path, so they have to arrive
 * at the same folder as the fixture's user.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <set>

#include "backup/backup_files.h"
#include "backup/backups.h"
#include "platform/file_time.h"
#include "support/os_error.h"
#include "support/temp_env.h"

namespace velquor {
namespace {

using namespace std::chrono;
using testing::read_file;
using testing::write_file;

// Lets a test compare the error text directly. Calling error() on a result that holds a value is
// undefined, so a success becomes "(no error)" and the comparison fails with readable output.
template <typename T>
std::string error_of(const std::expected<T, std::string>& result) {
    return result ? std::string("(no error)") : result.error();
}

// Builds on sys_days, so the result is UTC and does not depend on the time zone of the machine.
// The parts are simply added: utc(2026, 12, 17, 8) is 08:00:00 on that day.
sys_seconds utc(int y, unsigned mo, unsigned d, int h = 0, int mi = 0, int s = 0) {
    return sys_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} + seconds{s};
}

// googletest builds a new fixture object for each test, so user is set up again every time. The
// backups folder is not created here, and several tests rely on its absence to show that a call
// wrote nothing.
class Backups : public ::testing::Test {
protected:
    testing::IsolatedUser user;
    std::filesystem::path data_json() const { return user.data_folder() / "data.json"; }
    std::filesystem::path backups() const { return user.data_folder() / "backups"; }

    // data.json with this content and this modification time.
    void write_data(const std::string& content, sys_time<milliseconds> modified = utc(2021, 3, 4, 5, 6, 7) + 890ms) {
        // Writing moves the modification time to now, so the chosen time has to be set afterwards.
        // A failed ASSERT leaves only this helper; the calling test carries on, marked as failed.
        write_file(data_json(), content);
        ASSERT_FALSE(platform::set_modified_millis(data_json(), modified.time_since_epoch().count()));
    }

    // Directory order is unspecified, hence the set. Folders are counted as well as files, and a
    // missing backups folder makes the iterator throw, so call this only once the folder exists.
    std::set<std::string> files_in_backups() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(backups()))
            names.insert(entry.path().filename().string());
        return names;
    }

    // A result has two layers: the outer one holds an error, the inner one is empty when there was
    // nothing to back up. Both count as failures here. EXPECT is used because ASSERT cannot appear
    // in a function that returns a value; the caller then gets an empty name.
    std::string backup(std::string_view kind, sys_seconds at) {
        auto made = make_backup(kind, at);
        EXPECT_TRUE(made && *made) << (made ? "none" : made.error());
        return made && *made ? **made : std::string();
    }
};

TEST_F(Backups, WithoutDataJsonNothingIsMadeWhateverTheKind) {
    // The unknown kind "foo" also gets an empty success, so a missing data.json is noticed before
    // the kind is checked. With a data.json present the same kind is an error, as the next test
    // shows.
    for (std::string_view kind : {"vor-import", "auto", "foo"}) {
        auto made = make_backup(kind);
        ASSERT_TRUE(made) << kind << ": " << made.error();
        EXPECT_FALSE(made->has_value()) << kind;
    }
    EXPECT_FALSE(std::filesystem::exists(backups()));
}

TEST_F(Backups, UnknownKindIsRefusedAndNothingWritten) {
    // Without this file each call would succeed with nothing made and the check of the kind would
    // not be reached.
    write_data("{}");
    // The kind must match exactly: another case, a trailing space or a trailing hyphen is enough
    // to be refused.
    for (std::string_view kind : {"foo", "Auto", "", "vor-import ", "auto-"}) {
        auto made = make_backup(kind);
        ASSERT_FALSE(made) << kind;
        EXPECT_EQ(made.error(), "Unbekannte Art der Sicherung.");
    }
    EXPECT_FALSE(std::filesystem::exists(backups()));
}

TEST_F(Backups, CopyIsByteForByteNamedByTheUtcTimeOfTheCall) {
    // A byte order mark, mixed line ends and a non-ASCII letter: a copy made in text mode or by
    // writing the parsed JSON out again would change at least one of them.
    const std::string content = "\xEF\xBB\xBF{ \"schemaVersion\": 1,\r\n \"x\": \"\xC3\xA4\" }\n";
    write_data(content);
    // No time is passed to make_backup here, so the clock is read on both sides of the call and
    // the stamp in the name must lie between the two.
    std::string before = backup_time_stamp(system_clock::now());
    auto made = make_backup("vor-import");
    std::string after = backup_time_stamp(system_clock::now());
    ASSERT_TRUE(made && *made);
    const std::string& name = **made;
    EXPECT_TRUE(std::regex_match(name, std::regex(R"(vor-import-\d{8}-\d{6}\.json)"))) << name;
    // "vor-import-" has 11 characters and the stamp 15, eight digits, a hyphen and six digits.
    // Being zero-padded, stamps compare as text in the order of time.
    std::string stamp = name.substr(11, 15);
    EXPECT_LE(before, stamp);
    EXPECT_GE(after, stamp);
    EXPECT_EQ(read_file(backups() / name), content);
    EXPECT_EQ(read_file(data_json()), content);
}

// The time is held in milliseconds so that a case can carry a fraction of a second, which the
// stamp has no place for.
struct StampCase {
    sys_time<milliseconds> now;
    std::string stamp;
};

void PrintTo(const StampCase& c, std::ostream* os) { *os << c.stamp; }

class Stamp : public ::testing::TestWithParam<StampCase> {};

TEST_P(Stamp, IsUtcZeroPadded) { EXPECT_EQ(backup_time_stamp(GetParam().now), GetParam().stamp); }

// Times before 1970 are raised to the epoch: one second before it still gives 19700101-000000.
// Fractions are cut off, not rounded: 23:59:59.999 on 29 February 2024 stays 20240229-235959,
// where rounding up would name 1 March.
INSTANTIATE_TEST_SUITE_P(
    Backups, Stamp,
    ::testing::Values(StampCase{utc(1970, 1, 1), "19700101-000000"},
                      StampCase{utc(1969, 12, 31, 23, 59, 59), "19700101-000000"},
                      StampCase{utc(1900, 6, 1, 12), "19700101-000000"},
                      StampCase{utc(2024, 2, 29, 23, 59, 59) + 999ms, "20240229-235959"},
                      StampCase{utc(2026, 1, 2, 3, 4, 5), "20260102-030405"},
                      StampCase{utc(2099, 12, 31, 13, 0, 9), "20991231-130009"}));

TEST_F(Backups, CopyCarriesTheModificationTimeOfDataJson) {
    write_data("{\"a\":1}", utc(2021, 3, 4, 5, 6, 7) + 890ms);
    std::string name = backup("auto", utc(2026, 12, 17, 8));
    auto copied = platform::modified_millis(backups() / name);
    ASSERT_TRUE(copied);
    // This is 2021-03-04 05:06:07.890 UTC in milliseconds since 1970, the time given to data.json
    // and not the 2026 time of the call. The milliseconds must survive the copy.
    EXPECT_EQ(*copied, 1614834367890);
    auto listed = list_backups();
    ASSERT_TRUE(listed) << listed.error();
    ASSERT_EQ(listed->size(), 1u);
    // The name carries the time of the call, "modified" that of data.json, and size counts bytes:
    // {"a":1} has 7.
    EXPECT_EQ((*listed)[0], OrderedJson::parse(R"({"name":"auto-20261217-080000.json","kind":"auto",
                                                    "modified":1614834367890,"size":7})"));
}

TEST_F(Backups, ModificationBefore1970IsListedAsZero) {
    // This time is a negative count of milliseconds. The listing raises it to 0, while the name
    // still shows the 2026 date of the call.
    write_data("{}", utc(1969, 7, 20, 20, 17));
    backup("auto", utc(2026, 1, 1));
    auto listed = list_backups();
    ASSERT_TRUE(listed && listed->size() == 1);
    EXPECT_EQ((*listed)[0]["modified"], 0u);
}

TEST_F(Backups, FiveNewestOfTheKindBackedUpRemainTheOtherKindUntouched) {
    write_data("{}");
    // These two are older than every copy made below, so pruning that ignored the kind would
    // remove them first.
    write_file(backups() / "auto-20200101-000000.json", "a1");
    write_file(backups() / "auto-20200102-000000.json", "a2");
    // Files of no kind are never touched.
    write_file(backups() / "manual-1.json", "m");
    write_file(backups() / "vor-import-1.txt", "t");
    // The sixth copy makes one too many of its kind, and 20260101, the lowest name, is dropped.
    // The two automatic copies do not count towards the five.
    for (int i = 1; i <= 6; ++i) backup("vor-import", utc(2026, 1, static_cast<unsigned>(i)));
    EXPECT_EQ(files_in_backups(),
              (std::set<std::string>{"auto-20200101-000000.json", "auto-20200102-000000.json", "manual-1.json",
                                     "vor-import-1.txt", "vor-import-20260102-000000.json",
                                     "vor-import-20260103-000000.json", "vor-import-20260104-000000.json",
                                     "vor-import-20260105-000000.json", "vor-import-20260106-000000.json"}));
    EXPECT_EQ(read_file(backups() / "auto-20200101-000000.json"), "a1");
}

TEST_F(Backups, AHandMadeNameOfAKindSortsFirstAndIsAlwaysKept) {
    write_data("{}");
    // Pruning ranks by name, and "x" sorts above any digit, so this file permanently holds one of
    // the five places. Of the six dated copies only the newest four, 3 to 6 February, remain.
    write_file(backups() / "auto-x.json", "by hand");
    for (int i = 1; i <= 6; ++i) backup("auto", utc(2026, 2, static_cast<unsigned>(i)));
    EXPECT_EQ(files_in_backups(),
              (std::set<std::string>{"auto-x.json", "auto-20260206-000000.json", "auto-20260205-000000.json",
                                     "auto-20260204-000000.json", "auto-20260203-000000.json"}));
}

// Five names made by hand sort above every dated one; the backup an import
// relies on must still exist under the name it is answered with.
TEST_F(Backups, TheBackupJustMadeIsNeverPruned) {
    write_data("now");
    // By name alone the new copy would rank sixth, below v to z, and be deleted at once. It is
    // kept regardless and takes one of the five places, so the lowest of the others, v, goes
    // instead.
    for (char c = 'v'; c <= 'z'; ++c) write_file(backups() / (std::string("vor-import-") + c + ".json"), "by hand");
    std::string made = backup("vor-import", utc(2026, 4, 1));
    EXPECT_EQ(made, "vor-import-20260401-000000.json");
    EXPECT_EQ(files_in_backups(),
              (std::set<std::string>{"vor-import-20260401-000000.json", "vor-import-w.json", "vor-import-x.json",
                                     "vor-import-y.json", "vor-import-z.json"}));
    EXPECT_EQ(read_file(backups() / made), "now");
}

TEST_F(Backups, SameSecondReplacesTheEarlierCopy) {
    write_data("first");
    backup("vor-import", utc(2026, 3, 1, 9));
    write_data("second");
    // Names resolve to one second, so both calls produce vor-import-20260301-090000.json. The
    // later copy overwrites the earlier one without an error or a second file.
    backup("vor-import", utc(2026, 3, 1, 9));
    EXPECT_EQ(files_in_backups(), std::set<std::string>{"vor-import-20260301-090000.json"});
    EXPECT_EQ(read_file(backups() / "vor-import-20260301-090000.json"), "second");
}

TEST_F(Backups, ListingOrdersByModificationWhilePruningGoesByName) {
    // Name and modification time are set against each other: the copy named 20260101 holds the
    // June 2025 data, the one named 20260102 the January 2025 data. Sorted by modification, newest
    // first, the older name leads the listing.
    write_data("old name, new data", utc(2025, 6, 1));
    backup("vor-import", utc(2026, 1, 1));
    write_data("new name, old data", utc(2025, 1, 1));
    backup("vor-import", utc(2026, 1, 2));
    // Equal times keep auto before vor-import, each by descending name.
    write_data("same time", utc(2025, 1, 1));
    backup("auto", utc(2026, 1, 3));
    auto listed = list_backups();
    ASSERT_TRUE(listed) << listed.error();
    std::vector<std::string> names;
    for (const Json& entry : *listed) names.push_back(entry["name"]);
    EXPECT_EQ(names, (std::vector<std::string>{"vor-import-20260101-000000.json", "auto-20260103-000000.json",
                                               "vor-import-20260102-000000.json"}));
}

TEST_F(Backups, ListingOnAFreshInstallCreatesTheEmptyFolder) {
    auto listed = list_backups();
    ASSERT_TRUE(listed) << listed.error();
    // An install without backups gives an empty array and not an error, although data.json does
    // not exist either.
    EXPECT_EQ(*listed, Json::array());
    EXPECT_TRUE(std::filesystem::is_directory(backups()));
}

TEST_F(Backups, NamesThatAreNotUnicodeAreListedWithReplacementCharacters) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows file names are UTF-16; byte names that are not UTF-8 are Linux's";
#endif
    // Byte FF is invalid by itself, and E2 82 is the start of a three-byte sequence cut short.
    // Each of the two becomes one U+FFFD, EF BF BD in UTF-8, so the listed name has two
    // replacement characters for three bytes.
    write_file(backups() / "auto-\xFF\xE2\x82.json", "{}");
    auto listed = list_backups();
    ASSERT_TRUE(listed && listed->size() == 1);
    EXPECT_EQ((*listed)[0]["name"], "auto-\xEF\xBF\xBD\xEF\xBF\xBD.json");
}

TEST_F(Backups, AFolderWithABackupsNameDoesNotHideTheOthers) {
    write_data("{}");
    backup("auto", utc(2026, 1, 1));
    // The name fits the pattern of a backup, so the folder is listed as an entry of its own, and
    // the listing must not fail because of it.
    std::filesystem::create_directories(backups() / "vor-import-x.json");
    auto listed = list_backups();
    ASSERT_TRUE(listed) << listed.error();
    ASSERT_EQ(listed->size(), 2u);
    std::set<std::string> names{(*listed)[0]["name"], (*listed)[1]["name"]};
    EXPECT_EQ(names, (std::set<std::string>{"auto-20260101-000000.json", "vor-import-x.json"}));
}

TEST_F(Backups, CopyFailureKeepsEveryOlderBackup) {
    write_data("{}");
    // Six old copies are one more than pruning would leave, so a pruning run after the failed copy
    // would show up as a missing file.
    for (int i = 1; i <= 6; ++i) write_file(backups() / ("vor-import-2020010" + std::to_string(i) + "-000000.json"), "old");
    // A folder where the copy should go makes the copy fail.
    std::filesystem::create_directories(backups() / "vor-import-20260101-000000.json" / "inside");
    auto made = make_backup("vor-import", utc(2026, 1, 1));
    ASSERT_FALSE(made);
    EXPECT_TRUE(made.error().starts_with("Sicherung fehlgeschlagen: ")) << made.error();
    EXPECT_TRUE(made.error().ends_with(")")) << made.error();
    // Six old copies and the blocking folder. The count also shows that the failed attempt left no
    // partial file behind.
    EXPECT_EQ(files_in_backups().size(), 7u);
}

TEST_F(Backups, BackupsFolderThatCannotBeCreatedIsReported) {
    write_data("{}");
    // A plain file occupies the path of the folder, so creating the folder fails. The call must
    // report that and leave the file in place.
    write_file(backups(), "a file in the way");
    auto made = make_backup("auto");
    ASSERT_FALSE(made);
    EXPECT_TRUE(made.error().starts_with("Sicherungsordner konnte nicht angelegt werden: ")) << made.error();
    EXPECT_EQ(read_file(backups()), "a file in the way");
    EXPECT_EQ(read_file(data_json()), "{}");
}

// Backups already derives from Test, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class InvalidBackupName : public Backups, public ::testing::WithParamInterface<std::string> {};

TEST_P(InvalidBackupName, IsRefusedBeforeAnythingOnDiskIsTouched) {
    // With data.json in place, a name such as "../data.json" would reach a real file if it were
    // joined to the backups folder unchecked.
    write_data("{\"secret\":1}");
    auto read = read_backup(GetParam());
    ASSERT_FALSE(read) << *read;
    EXPECT_EQ(read.error(), "Ungültiger Name der Sicherung.");
    // Listing creates this folder when it is missing; a refused name must be turned away before
    // anything of the kind happens.
    EXPECT_FALSE(std::filesystem::exists(backups()));
}

// Accepted names start with a known kind and a hyphen, end in .json and contain no separator. The
// last two cases hold a zero byte, so their lengths, 28 and 11, are given explicitly; a plain
// literal would end at that byte. Cut there, the first would read as the valid name auto-x.json.
INSTANTIATE_TEST_SUITE_P(Backups, InvalidBackupName,
                         ::testing::Values("../data.json", "auto-../../data.json", "auto-..\\x.json",
                                           "auto-/../data.json", "/etc/auto-x.json", "auto-x/.json",
                                           "auto-1.txt", "manual-1.json", "auto.json", "AUTO-1.json",
                                           "vor-import.json", "", "auto-", "auto-x.json.bak",
                                           std::string("auto-x.json\0/../../data.json", 28),
                                           std::string("auto-\0.json", 11)));

TEST_F(Backups, ReadBackGivesTheTextOrSaysWhyNot) {
    // Nothing between the hyphen and .json is still a valid name. The byte order mark must come
    // back with the text.
    write_file(backups() / "auto-.json", "\xEF\xBB\xBF{\"x\":\"\xC3\xA4\"}");
    write_file(backups() / "vor-import-20260101-000000.json", "{\"y\":\xFF}");
    // All the names below pass the name check, so the three failures come from reading: bytes that
    // are not UTF-8, no such file, and a folder.
    std::filesystem::create_directories(backups() / "auto-folder.json");

    auto bom = read_backup("auto-.json");
    ASSERT_TRUE(bom) << bom.error();
    EXPECT_EQ(*bom, "\xEF\xBB\xBF{\"x\":\"\xC3\xA4\"}");
    EXPECT_EQ(error_of(read_backup("vor-import-20260101-000000.json")),
              "Sicherung nicht lesbar: stream did not contain valid UTF-8");
    EXPECT_EQ(error_of(read_backup("auto-missing.json")),
              "Sicherung nicht lesbar: " + testing::file_not_found_text());
    EXPECT_EQ(error_of(read_backup("auto-folder.json")), "Sicherung nicht lesbar: Is a directory (os error 21)");
}

TEST_F(Backups, DailyBackupIsMadeOncePerUtcDay) {
    write_data("{}");
    daily_auto_backup(utc(2026, 12, 17, 0, 30));
    write_data("{\"changed\":true}");
    // Almost a full day later but on the same UTC date, so no copy is made. The first copy still
    // holding "{}" shows that it was not overwritten with the changed data either.
    daily_auto_backup(utc(2026, 12, 17, 23, 59, 59));
    EXPECT_EQ(files_in_backups(), std::set<std::string>{"auto-20261217-003000.json"});
    EXPECT_EQ(read_file(backups() / "auto-20261217-003000.json"), "{}");

    daily_auto_backup(utc(2026, 12, 18, 0, 0, 1));
    EXPECT_EQ(files_in_backups(), (std::set<std::string>{"auto-20261217-003000.json", "auto-20261218-000001.json"}));
}

TEST_F(Backups, OnlyANameWithTodaysDateCountsAsTodaysBackup) {
    write_data("{}");
    // Three near misses: the right kind without a date, today's date under the other kind, and the
    // right kind one second before today. None may hold back the backup of 09:00.
    write_file(backups() / "auto-x.json", "by hand");
    write_file(backups() / "vor-import-20261217-080000.json", "import");
    write_file(backups() / "auto-20261216-235959.json", "yesterday");
    daily_auto_backup(utc(2026, 12, 17, 9));
    EXPECT_TRUE(std::filesystem::exists(backups() / "auto-20261217-090000.json"));

    // The copy just made would itself count as today's, so it is removed to let the next file
    // decide alone.
    std::filesystem::remove(backups() / "auto-20261217-090000.json");
    // "auto-" followed by today's eight digits is enough; what comes after the date is not looked
    // at.
    write_file(backups() / "auto-20261217x.json", "by hand, today");
    daily_auto_backup(utc(2026, 12, 17, 10));
    EXPECT_FALSE(std::filesystem::exists(backups() / "auto-20261217-100000.json"));
}

TEST_F(Backups, StartUpThreadMakesTheDaysBackupOnce) {
    write_data("{\"start\":1}");
    // The thread function reads the clock itself, so the date is taken before and after in case
    // midnight passes during the run.
    std::string day_before = backup_time_stamp(system_clock::now()).substr(0, 8);
    // The folder is examined right after this call, so it must not return before the backup is
    // written.
    run_auto_backup_thread();
    std::string day_after = backup_time_stamp(system_clock::now()).substr(0, 8);
    auto first = files_in_backups();
    ASSERT_EQ(first.size(), 1u);
    const std::string& name = *first.begin();
    EXPECT_TRUE(name.starts_with("auto-" + day_before) || name.starts_with("auto-" + day_after)) << name;
    // A second start the same day makes none.
    run_auto_backup_thread();
    EXPECT_EQ(files_in_backups(), first);
}

// A data.json left damaged for days: each start's automatic backup would copy
// it and push out the oldest good one, until none was left.
TEST_F(Backups, ADamagedDataJsonNeverCostsAGoodAutomaticBackup) {
    const std::string good = R"({"schemaVersion":1,"snippets":[]})";
    write_data(good);
    for (unsigned day = 1; day <= 5; ++day) daily_auto_backup(utc(2026, 1, day, 8));
    const auto kept = files_in_backups();
    ASSERT_EQ(kept.size(), 5u);

    // Two kinds of damage: JSON that breaks off in the middle, and JSON that is well formed but
    // for a byte that is not UTF-8.
    for (const std::string damaged : {std::string(R"({"schemaVersion":1,"snip)"), std::string("{\"a\":\"\xFF\"}")}) {
        write_data(damaged);
        // Six days are more than the five copies kept, so if damaged copies were made, every good
        // one would be gone by the end.
        for (unsigned day = 6; day <= 11; ++day) {
            ::testing::internal::CaptureStderr();
            // The refusal is reported on stderr only. googletest allows one capture at a time, so
            // each must be collected before the next turn starts one.
            daily_auto_backup(utc(2026, 1, day, 8));
            std::string said = ::testing::internal::GetCapturedStderr();
            EXPECT_TRUE(said.starts_with("Keine automatische Sicherung: data.json ")) << said;
        }
        EXPECT_EQ(files_in_backups(), kept);
        EXPECT_EQ(read_file(data_json()), damaged);
    }
    for (const std::string& name : kept) EXPECT_EQ(read_file(backups() / name), good) << name;

    // Once the document reads again, the day's backup is made as before.
    write_data(good);
    // Pruning resumes too: the copy of 12 January is the sixth, so that of 1 January goes.
    daily_auto_backup(utc(2026, 1, 12, 8));
    EXPECT_TRUE(std::filesystem::exists(backups() / "auto-20260112-080000.json"));
    EXPECT_FALSE(std::filesystem::exists(backups() / "auto-20260101-080000.json"));
}

TEST_F(Backups, StartUpThreadWithoutDataJsonMakesNothing) {
    run_auto_backup_thread();
    EXPECT_FALSE(std::filesystem::exists(data_json()));
    // The folder may or may not have been created, but it must hold nothing. The order of the two
    // checks matters, as is_empty throws for a path that does not exist.
    EXPECT_TRUE(!std::filesystem::exists(backups()) || std::filesystem::is_empty(backups()));
}

} // namespace
} // namespace velquor
