/*
 * Compares the page files and icons built into the program with what they should hold. The page
 * folder on disk is the reference: each file found there is looked up in the embedded table,
 * decoded, and requested once more through serve_asset. Further tests cover the answers 404 and
 * 500, the content type for each extension, the policy text and the header bytes of the icons.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "shell/assets.h"
#include "support/temp_env.h"

namespace velquor {
namespace {

namespace fs = std::filesystem;

// Folders are skipped because the count of this list is compared with the count of embedded files.
std::vector<fs::path> page_files() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(VELQUOR_PAGE_ROOT))
        if (entry.is_regular_file()) files.push_back(entry.path());
    return files;
}

TEST(PageAssets, EveryFileIsServedCompressedWithItsContent) {
    auto files = page_files();
    ASSERT_FALSE(files.empty());
    // Equal counts, together with the lookup of each file below, show that the table has no entry
    // beyond the files on disk.
    EXPECT_EQ(page_assets().size(), files.size());
    for (const fs::path& file : files) {
        // generic_string gives forward slashes on Windows too, so brand\mark.svg also becomes
        // "/brand/mark.svg".
        std::string path = "/" + fs::relative(file, VELQUOR_PAGE_ROOT).generic_string();
        const EmbeddedFile* stored = find_file(page_assets(), path);
        ASSERT_NE(stored, nullptr) << path;
        std::string content = testing::read_file(file);
        // Stored as Brotli: the raw bytes are not the file, decoding gives it back.
        auto decoded = decompress(*stored);
        ASSERT_TRUE(decoded) << decoded.error();
        EXPECT_EQ(*decoded, content) << path;
        // Very short files may not shrink under compression, so a smaller size is demanded only
        // above 64 bytes.
        if (content.size() > 64) {
            EXPECT_LT(stored->stored_size, content.size()) << path;
        }
        AssetResponse response = serve_asset(page_assets(), path);
        EXPECT_EQ(response.status, 200) << path;
        EXPECT_EQ(response.body, content) << path;
        EXPECT_EQ(response.content_type, content_type_for(path));
    }
}

TEST(PageAssets, RootIsThePageAndUnknownPathsAre404) {
    EXPECT_EQ(serve_asset(page_assets(), "/").body, serve_asset(page_assets(), "/index.html").body);
    EXPECT_EQ(serve_asset(page_assets(), "/").status, 200);
    // Paths match exactly: a missing leading slash, other letter case, a ".." step or a folder
    // name gives 404, even where a file system might find the file.
    for (const char* path : {"/nope.js", "/index.htm", "index.html", "/../index.html", "/INDEX.HTML", "/brand/"})
        EXPECT_EQ(serve_asset(page_assets(), path).status, 404) << path;
}

TEST(PageAssets, DamagedDataIsRefused) {
    const unsigned char junk[] = {1, 2, 3, 4, 5, 6};
    EmbeddedFile file{"/x.js", junk, sizeof junk, 40};
    EXPECT_FALSE(decompress(file));
    EmbeddedFile table[] = {file};
    // The path is in the table, so the failed decoding must show as 500 and not as an unknown
    // path.
    EXPECT_EQ(serve_asset(table, "/x.js").status, 500);
}

struct TypeCase {
    std::string path, type;
};
void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.path; }
class ContentTypes : public ::testing::TestWithParam<TypeCase> {};
TEST_P(ContentTypes, ByExtension) { EXPECT_EQ(content_type_for(GetParam().path), GetParam().type); }
INSTANTIATE_TEST_SUITE_P(Cases, ContentTypes,
                         ::testing::Values(TypeCase{"/index.html", "text/html; charset=utf-8"},
                                           TypeCase{"/app.js", "text/javascript; charset=utf-8"},
                                           TypeCase{"/theme.css", "text/css; charset=utf-8"},
                                           TypeCase{"/defaults.json", "application/json"},
                                           TypeCase{"/brand/paths.json", "application/json"},
                                           TypeCase{"/brand/mark.svg", "image/svg+xml"},
                                           TypeCase{"/brand/mark.png", "image/png"},
                                           TypeCase{"/LICENSE", "application/octet-stream"}));

TEST(PageAssets, PolicyText) {
    EXPECT_EQ(page_csp, "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:");
}

// PNG header: signature, then IHDR with width, height, bit depth and colour type.
TEST(Icons, WindowIconsAre48PixelRgbaPngsAndAppIconsHaveEverySize) {
    auto check = [](const char* name, unsigned size) {
        const EmbeddedFile* file = find_file(icon_files(), name);
        ASSERT_NE(file, nullptr) << name;
        // The signature takes 8 bytes and the IHDR chunk 25 (length 4, type 4, data 13, checksum
        // 4), 33 together. A shorter file ends the check here, before the reads up to d[25].
        ASSERT_GT(file->stored_size, 33u);
        const unsigned char* d = file->data;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(d) + 1, 3), "PNG") << name;
        // PNG numbers have the highest byte first: 00 00 01 00 gives 256. The first byte is made
        // unsigned before the shift by 24, which could overflow an int.
        auto be32 = [&](int at) { return (unsigned(d[at]) << 24) | (d[at + 1] << 16) | (d[at + 2] << 8) | d[at + 3]; };
        // Width starts at 16, after the signature (8), chunk length (4) and chunk type (4); height
        // follows at 20, bit depth at 24, colour type at 25.
        EXPECT_EQ(be32(16), size) << name;
        EXPECT_EQ(be32(20), size) << name;
        EXPECT_EQ(d[24], 8) << name;
        EXPECT_EQ(d[25], 6) << name; // RGBA
    };
    check("/window-dark.png", 48);
    check("/window-light.png", 48);
    for (unsigned size : {16u, 24u, 32u, 48u, 64u, 128u, 256u})
        check(("/app-" + std::to_string(size) + ".png").c_str(), size);
    // The two theme variants differ.
    const EmbeddedFile* dark = find_file(icon_files(), "/window-dark.png");
    const EmbeddedFile* light = find_file(icon_files(), "/window-light.png");
    EXPECT_NE(std::string(reinterpret_cast<const char*>(dark->data), dark->stored_size),
              std::string(reinterpret_cast<const char*>(light->data), light->stored_size));
}

} // namespace
} // namespace velquor
