// The save-file reader on arbitrary bytes: it must never crash, and a state it accepts
// must save and read back unchanged whenever its entries are storable.

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "framework/core/storage/persistent_storage.h"

namespace {

std::map<std::string, std::string> contents(const PersistentStorage& store) {
    std::map<std::string, std::string> out;
    for (const auto& k : store.allKeys()) out[k] = store.stringForKey(k).value_or("");
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // The unscrambled form, as a support request carries it.
    auto raw = PersistentStorage::storageFromString(bytes);
    (void)raw->storeAsString();

    // The scrambled file form.
    auto store = PersistentStorage::storageFromString("0%$%");
    if (!store->fillPrefMapAndVerify(bytes)) {
        if (!store->allKeys().empty()) std::abort();  // a refused file leaves nothing behind
        return 0;
    }
    const auto loaded = contents(*store);
    for (const auto& [k, v] : loaded)
        if (!PersistentStorage::canStore(k, v)) return 0;

    const std::string again = store->scrambledSaveText();
    auto reread = PersistentStorage::storageFromString("0%$%");
    if (!reread->fillPrefMapAndVerify(again) || contents(*reread) != loaded) std::abort();
    auto fromText = PersistentStorage::storageFromString(store->storeAsString());
    if (contents(*fromText) != loaded) std::abort();
    return 0;
}
