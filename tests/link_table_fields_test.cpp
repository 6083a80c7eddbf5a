// The link table's member visitor (forEachField in core/link_table.h), which the MPI
// broadcast sends a table through: it visits every member of LinkTable, and a table
// rebuilt member by member from what it visits is the same table and counts the same.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/census.h"
#include "core/link_table.h"

// The member count below tries aggregate initialisations with too few values on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace velquor {
namespace {

// Converts to any member type; declared only, for unevaluated aggregate initialisation.
struct AnyMember {
    template <class T>
    operator T() const;
};

template <class T, class... A>
constexpr auto initializableFrom(int) -> decltype(T{std::declval<A>()...}, true) {
    return true;
}
template <class T, class... A>
constexpr bool initializableFrom(...) {
    return false;
}

// The number of members of the aggregate T: the most initialisers T{...} accepts.
template <class T, class... A>
constexpr size_t memberCount() {
    if constexpr (initializableFrom<T, A..., AnyMember>(0))
        return memberCount<T, A..., AnyMember>();
    else
        return sizeof...(A);
}

// Every member's bytes, in the visitor's order.
std::vector<std::string> membersOf(const LinkTable& table) {
    std::vector<std::string> bytes;
    forEachField(
        table, [&](const auto& scalar) { bytes.emplace_back(reinterpret_cast<const char*>(&scalar), sizeof scalar); },
        [&](const auto& array) {
            bytes.emplace_back(reinterpret_cast<const char*>(array.data()), array.size() * sizeof(array[0]));
        });
    return bytes;
}

// The table rebuilt as the broadcast does it: the sizes, then each array's bytes.
LinkTable rebuilt(const LinkTable& table) {
    std::vector<uint64_t> sizes;
    forEachField(
        table, [&](auto scalar) { sizes.push_back(static_cast<uint64_t>(scalar)); },
        [&](const auto& array) { sizes.push_back(array.size()); });
    const std::vector<std::string> bytes = membersOf(table);
    LinkTable copy;
    size_t at = 0;
    forEachField(
        copy, [&](auto& scalar) { scalar = static_cast<std::decay_t<decltype(scalar)>>(sizes[at++]); },
        [&](auto& array) {
            array.resize(static_cast<size_t>(sizes[at]));
            if (!array.empty()) std::memcpy(array.data(), bytes[at].data(), bytes[at].size());
            ++at;
        });
    return copy;
}

TEST(LinkTableFields, VisitorCoversEveryMember) {
    static_assert(std::is_aggregate_v<LinkTable>, "the member count below needs an aggregate");
    size_t visited = 0;
    const LinkTable table;
    forEachField(table, [&](const auto&) { ++visited; }, [&](const auto&) { ++visited; });
    EXPECT_EQ(visited, memberCount<LinkTable>()) << "a member of LinkTable is missing from forEachField";
}

TEST(LinkTableFields, TableRebuiltFromTheVisitorCountsTheSame) {
    std::mt19937_64 rng(31);
    std::vector<std::pair<const char*, std::vector<int32_t>>> networks;
    std::vector<int32_t> dense, hubs, sparse;
    for (int32_t i = 0; i < 60; ++i)
        for (int32_t j = 0; j < 60; ++j)
            if (rng() % 3 == 0) dense.insert(dense.end(), {i, j});
    for (int x = 0; x < 200000; ++x)
        hubs.insert(hubs.end(), {static_cast<int32_t>(rng() % 20000) * static_cast<int32_t>(rng() % 3),
                                 static_cast<int32_t>(rng() % 20000)});
    for (int x = 0; x < 3000; ++x)
        sparse.insert(sparse.end(), {static_cast<int32_t>(rng() % 2000), static_cast<int32_t>(rng() % 2000)});
    networks = {{"dense", dense}, {"hubs", hubs}, {"sparse", sparse}};
    bool bitRows = false, hubRows = false, oriented = false;
    for (auto& [name, pairs] : networks) {
        SCOPED_TRACE(name);
        const auto table = buildLinkTable(40000, std::move(pairs));
        bitRows |= !table->bitRows.empty();
        hubRows |= !table->hubRows.empty();
        oriented |= !table->oriented.empty();
        const LinkTable copy = rebuilt(*table);
        EXPECT_EQ(membersOf(copy), membersOf(*table));
        EXPECT_EQ(countCodes(copy), countCodes(*table));
    }
    EXPECT_TRUE(bitRows && hubRows && oriented) << "the networks reach the bit rows, the hub rows and the oriented lists";
}

}  // namespace
}  // namespace velquor
