#pragma once

#include <QtGlobal>

#include <utility>
#include <vector>

// What a reader reports per row or line of a file: the first few messages word for word and a count of all. A file
// of millions of bad rows then costs a counter, not a message for each; a message box shows no more anyway.
template <class TMessage> class TFirstMessages {
public:
    static constexpr size_t kKept = 20;

    // `make` builds the message only when it is kept.
    template <class TMake> void Add(TMake&& make) {
        if (kept_.size() < kKept)
            kept_.push_back(std::forward<TMake>(make)());
        ++count_;
    }

    const std::vector<TMessage>& Kept() const { return kept_; }
    // Every message reported, kept or not.
    qint64 Count() const { return count_; }
    bool empty() const { return count_ == 0; }
    auto begin() const { return kept_.cbegin(); }
    auto end() const { return kept_.cend(); }

private:
    std::vector<TMessage> kept_;
    qint64 count_ = 0;
};
