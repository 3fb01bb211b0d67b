#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace trekvoz {

// Singly linked first-in-first-out list of strings with one read cursor.
// A walk is Rewind, then ReadNext while not AtEnd; an empty string is a legal entry.
class TQueue final {
  public:
    TQueue() = default;
    TQueue(const TQueue&) = delete;
    TQueue& operator=(const TQueue&) = delete;
    ~TQueue();

    void Add(std::string s);
    std::string Extract();
    void Clear();
    std::int32_t Count() const { return FCount; }
    bool IsEmpty() const { return FCount == 0; }
    // The tail's string; only for a non-empty queue (empty otherwise).
    const std::string& Last() const;
    bool Delete(std::int32_t index);
    void Rewind() { FCurrent = FHead.get(); }
    bool AtEnd() const { return FCurrent == nullptr; }
    std::string ReadNext();

  private:
    struct Qu {
        std::unique_ptr<Qu> Next;
        std::string Value;
    };

    std::unique_ptr<Qu> FHead;  // owns the chain; the other pointers only observe it
    Qu* FTail = nullptr;
    Qu* FCurrent = nullptr;
    std::int32_t FCount = 0;
};

}  // namespace trekvoz
