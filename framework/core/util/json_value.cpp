/*
 * Builds an object from a member list, folding repeated names into the first position with the
 * last value. Names are grouped by sorting indices, so the members themselves keep their order
 * through to the final compaction.
 */
#include "framework/core/util/json_value.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

JsonObject::JsonObject(std::vector<JsonMember> members) : members_(std::move(members)) {
    const size_t n = members_.size();
    if (n < 2) return;
    // Small objects (the common case) are checked pairwise; larger ones through a sort.
    if (n <= 16) {
        bool found = false;
        for (size_t i = 1; i < n && !found; ++i) {
            for (size_t j = 0; j < i && !found; ++j) found = members_[i].name == members_[j].name;
        }
        if (!found) return;
    }
    std::vector<uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    // Stability keeps equal names in input order, so order[g] is the first of its group and
    // order[end - 1] the last.
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t a, uint32_t b) { return members_[a].name < members_[b].name; });
    std::vector<char> removed(n, 0);
    bool found = false;
    for (size_t g = 0; g < n;) {
        size_t end = g + 1;
        while (end < n && members_[order[end]].name == members_[order[g]].name) ++end;
        if (end - g > 1) {
            found = true;
            // From a=1, b=2, a=3 this leads to a=3, b=2.
            members_[order[g]].value = std::move(members_[order[end - 1]].value);
            for (size_t k = g + 1; k < end; ++k) removed[order[k]] = 1;
        }
        g = end;
    }
    if (!found) return;
    size_t write = 0;
    for (size_t read = 0; read < n; ++read) {
        if (removed[read]) continue;
        // The check avoids moving a member onto itself.
        if (write != read) members_[write] = std::move(members_[read]);
        ++write;
    }
    members_.resize(write);
}
