#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace velquor {

struct FileType {
    std::string name;                  // "VELQUOR-Sicherung"
    std::vector<std::string> patterns; // "*.velquor", "*"
};

// One native dialog to save or open a single file.
struct FileDialog {
    bool save = false;
    std::string title;
    std::string proposed_name; // save only; empty for none
    std::vector<FileType> types;
    std::string default_extension; // without the dot, added to a typed name without one
    std::filesystem::path folder;  // where the dialog starts; empty for the dialog's own choice
};

} // namespace velquor
