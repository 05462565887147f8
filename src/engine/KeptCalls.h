#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

// A pass over a list of references that calls the entries a check picks. The picked entries
// (with their index in the list) are kept while a version of everything the check reads stands,
// so an unchanged list is not checked again every pass. While no call moves the version, the
// kept calls are exactly what checking each entry would pick; once one does, the rest of the
// list is checked entry by entry.
template <class T>
class KeptCalls {
public:
    // `picked(T*)` decides a call (the entry may be null), `version()` is read before each call,
    // `grows` says whether entries appended during the pass are called in it.
    template <class List, class Picked, class Version, class Call>
    void Run(const List& list, Picked picked, Version version, bool grows, Call call) {
        const std::uint64_t at = version();
        const size_t n = list.size();
        if (keptAt_ != at || keptSize_ != n) {
            calls_.clear();
            for (size_t i = 0; i < n; ++i)
                if (T* entry = list[i].get(); picked(entry)) calls_.emplace_back(entry, i);
            keptAt_ = at;
            keptSize_ = n;
        }
        size_t next = 0;
        for (size_t k = 0; k < calls_.size() && version() == at; ++k) {
            const std::pair<T*, size_t> kept = calls_[k];
            next = kept.second + 1;
            call(kept.first);
        }
        if (version() == at) return;
        for (size_t i = next; i < (grows ? list.size() : std::min(n, list.size())); ++i)
            if (T* entry = list[i].get(); picked(entry)) call(entry);
    }

private:
    std::vector<std::pair<T*, size_t>> calls_;
    std::uint64_t keptAt_ = 0;
    size_t keptSize_ = 0;
};

} // namespace engine
