#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace trekvoz {

// What the run says when it keeps the card in step with its playlist by deleting the songs
// the playlist no longer lists.

// "Удалить с карты 3 песни, которых больше нет в плейлисте?", noun and pronoun agreeing with
// the count: "1 песню, которой больше нет".
std::string DeletionQuestion(std::uint64_t count);

// The question's details: one name a line.
std::string DeletionDetail(const std::vector<std::string>& names);

// The report's lines of what was deleted: "Удалено с карты: N", then the names, one a line.
std::string DeletedLines(const std::vector<std::string>& names);

inline constexpr std::string_view kDeleteAnswer = "Удалить";
inline constexpr std::string_view kKeepAnswer = "Не удалять";

}  // namespace trekvoz
