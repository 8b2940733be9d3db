#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

// The lookups shared by the generated case-mapping tables, all sorted by `first`.
namespace velquor::case_runs {

// Every stride-th code point from first to last maps to itself + delta.
struct Run {
    char32_t first;
    char32_t last;
    std::int32_t delta;
    std::uint8_t stride;
};

// The entry of a table of {first, last, ...} ranges that holds `c`, or nullptr.
template <typename Range, std::size_t N>
const Range* run_holding(const Range (&table)[N], char32_t c) {
    auto after = std::upper_bound(std::begin(table), std::end(table), c,
                                  [](char32_t value, const Range& range) { return value < range.first; });
    if (after == std::begin(table)) return nullptr;
    const Range* range = &*(after - 1);
    return c <= range->last ? range : nullptr;
}

// `c` mapped by the run that holds it; itself when none does.
template <std::size_t N>
char32_t map_by_runs(const Run (&runs)[N], char32_t c) {
    const Run* run = run_holding(runs, c);
    if (run == nullptr || (c - run->first) % run->stride != 0) return c;
    return static_cast<char32_t>(static_cast<std::int32_t>(c) + run->delta);
}

} // namespace velquor::case_runs
