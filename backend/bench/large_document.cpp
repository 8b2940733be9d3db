/*
 * Supplies the save benchmarks with one large sample document and a folder to write to. Both are
 * made on the first call and kept in function-local statics, so later calls cost next to nothing
 * and return the same data. The folder has to be requested before APPDATA is read or a child
 * process is started, because that first call is what sets the variable.
 */
#include "large_document.h"

#include <cstdlib>
#include <string>

namespace {

using velquor::Json;

Json large_document(int snippets, int date_strings) {
    Json document = {{"schemaVersion", 1}, {"settings", {{"pcId", "pc-1"}, {"theme", "dark"}}}};
    Json categories = Json::array();
    for (int i = 0; i < 50; ++i)
        categories.push_back({{"id", "cat-" + std::to_string(i)},
                              {"windows", Json::array({{{"exe", "app" + std::to_string(i) + ".exe"}}})}});
    document["categories"] = categories;
    Json list = Json::array();
    for (int i = 0; i < snippets; ++i) {
        Json snippet = {{"id", "s" + std::to_string(i)},
                        {"trigger", "trg" + std::to_string(i)},
                        {"mode", i % 2 ? "instant" : "confirm"},
                        {"text", "Sehr geehrte Damen und Herren,\n\tZeile " + std::to_string(i) + " mit \\ Backslash"},
                        {"categoryId", "cat-" + std::to_string(i % 50)}};
        // The comma makes both assignments depend on the if. Snippets 0, 10, 20 and so on get
        // their own window list, with blanks around the exe name.
        if (i % 10 == 0) snippet["winMode"] = "own", snippet["windows"] = Json::array({{{"exe", " own.exe "}}});
        list.push_back(std::move(snippet));
    }
    document["snippets"] = list;
    Json dates = Json::array();
    for (int i = 0; i < date_strings; ++i)
        dates.push_back({{"trigger", "dd" + std::to_string(i)}, {"format", "dd.MM.yyyy"}, {"ask", i % 3 == 0}});
    document["dateStrings"] = dates;
    return document;
}

} // namespace

const Json& document_10k() {
    static const Json document = large_document(10000, 1000);
    return document;
}

std::filesystem::path bench_folder() {
    // The lambda runs once per process, so the directory and APPDATA are set a single time.
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() / "velquor-bench";
        std::filesystem::create_directories(path);
        ::setenv("APPDATA", path.c_str(), 1);
        return path;
    }();
    return folder;
}
