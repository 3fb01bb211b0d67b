/*
 * Builds the Russian texts about deleting songs: a question with the count and the noun form that
 * fits it, and a report that puts its count above the list of names.
 */
#include "copy/DeletionTexts.h"

namespace trekvoz {

std::string_view SongsNoun(std::uint64_t count) {
    const std::uint64_t lastTwo = count % 100;
    const std::uint64_t last = count % 10;
    // Tested before the last digit, which would mislead here: 112 leaves 12 and takes this form,
    // while 122 leaves 22 and goes on to the form for 2.
    if (lastTwo >= 11 && lastTwo <= 14) return "песен";
    if (last == 1) return "песню";
    if (last >= 2 && last <= 4) return "песни";
    return "песен";
}

std::string DeletionQuestion(std::uint64_t count) {
    return "Удалить с карты " + std::to_string(count) + " " + std::string(SongsNoun(count)) +
           ", которых больше нет в плейлисте?";
}

std::string DeletedLines(const std::vector<std::string>& names) {
    return "Удалено с карты: " + std::to_string(names.size()) + "\n" + DeletionDetail(names);
}

std::string DeletionDetail(const std::vector<std::string>& names) {
    std::string detail;
    for (const std::string& name : names) {
        if (!detail.empty()) detail += '\n';
        detail += name;
    }
    return detail;
}

}  // namespace trekvoz
