#pragma once
#include <filesystem>

#include "util/json_text.h"

// The document every save benchmark writes: 10,000 snippets and 1,000 date
// strings, about 1.5 MB as data.json.
const velquor::Json& document_10k();

// A private data folder for the benchmarks, set as APPDATA for this process
// and every process it starts.
std::filesystem::path bench_folder();
