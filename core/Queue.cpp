#include "core/Queue.h"

namespace trekvoz {

// Nodes are released one at a time, so a long chain never unwinds recursively.
TQueue::~TQueue() {
    while (FCount != 0) Extract();
}

void TQueue::Add(std::string s) {
    auto node = std::make_unique<Qu>(Qu{nullptr, std::move(s)});
    Qu* added = node.get();
    if (FHead == nullptr) {
        FHead = std::move(node);
    } else {
        FTail->Next = std::move(node);
    }
    FTail = added;
    ++FCount;
}

std::string TQueue::Extract() {
    if (FHead == nullptr) return {};
    std::unique_ptr<Qu> head = std::move(FHead);
    FHead = std::move(head->Next);
    if (FHead == nullptr) FTail = nullptr;
    // A cursor on the removed node moves on, so it never points at freed memory.
    if (FCurrent == head.get()) FCurrent = FHead.get();
    --FCount;
    return std::move(head->Value);
}

void TQueue::Clear() {
    while (FCount != 0) Extract();
    FHead = nullptr;
    FTail = nullptr;
    FCurrent = nullptr;
    FCount = 0;
}

const std::string& TQueue::Last() const {
    static const std::string empty;
    return FTail == nullptr ? empty : FTail->Value;
}

bool TQueue::Delete(std::int32_t index) {
    if (index > FCount || index <= 0) return false;

    // `link` is the pointer that holds the node at `index`: FHead, or the Next of the
    // node at index - 1.
    std::unique_ptr<Qu>* link = &FHead;
    Qu* previous = nullptr;
    for (std::int32_t position = 1; position < index; ++position) {
        previous = link->get();
        link = &previous->Next;
    }
    std::unique_ptr<Qu> removed = std::move(*link);
    *link = std::move(removed->Next);
    if (removed.get() == FTail) FTail = previous;
    if (FCurrent == removed.get()) FCurrent = link->get();
    --FCount;
    return true;
}

std::string TQueue::ReadNext() {
    if (FCurrent == nullptr) return {};
    std::string value = FCurrent->Value;
    FCurrent = FCurrent->Next.get();
    return value;
}

}  // namespace trekvoz
