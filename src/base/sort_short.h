// A stable insertion sort for the short lists the session sorts (a font's glyphs, a made lesson's
// waits, nearly in order already): the page's module carries this one small loop per type rather
// than a standard sort's several kilobytes.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace kv20 {

template <typename T, typename Less>
void sort_short(std::vector<T>& list, Less less) {
    for (std::size_t i = 1; i < list.size(); ++i) {
        if (!less(list[i], list[i - 1])) continue;
        T item = std::move(list[i]);
        std::size_t j = i;
        for (; j > 0 && less(item, list[j - 1]); --j) list[j] = std::move(list[j - 1]);
        list[j] = std::move(item);
    }
}

}  // namespace kv20
