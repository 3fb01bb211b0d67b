#include "copy/texts/DeletionTexts.h"

#include "platform/text/Plural.h"

namespace trekvoz {

std::string DeletionQuestion(std::uint64_t count) {
    using platform::Plural;
    return "Удалить с карты " + std::to_string(count) + " " +
           std::string(Plural(count, {"песню", "песни", "песен"})) + ", " +
           std::string(Plural(count, {"которой", "которых", "которых"})) +
           " больше нет в плейлисте?";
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
