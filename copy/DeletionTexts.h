#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace trekvoz {

// What the run says when it keeps the card in step with its playlist by deleting the songs
// the playlist no longer lists.

// "песню", "песни" or "песен", as Russian counts `count` of them (1, 21 «песню»; 2–4, 22–24
// «песни»; 0, 5–20 and 11–14 «песен»).
std::string_view SongsNoun(std::uint64_t count);

// "Удалить с карты 3 песни, которых больше нет в плейлисте?"
std::string DeletionQuestion(std::uint64_t count);

// The question's details: one name a line.
std::string DeletionDetail(const std::vector<std::string>& names);

// The report's lines of what was deleted: "Удалено с карты: N", then the names, one a line.
std::string DeletedLines(const std::vector<std::string>& names);

inline constexpr std::string_view kDeleteAnswer = "Удалить";
inline constexpr std::string_view kKeepAnswer = "Не удалять";

}  // namespace trekvoz
