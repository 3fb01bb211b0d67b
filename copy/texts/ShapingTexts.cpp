#include "copy/texts/ShapingTexts.h"

#include <cmath>
#include <cstdlib>
#include <map>

#include "media/tags/TagError.h"

namespace trekvoz {
namespace {

// One decimal, the user's decimal point, and a true minus sign.
std::string Decibels(double db, const platform::NumberFormat& format) {
    const long long tenths = std::llround(db * 10);
    std::string text = tenths < 0 ? "−" : "";
    text += std::to_string(std::llabs(tenths) / 10) + format.decimalPoint +
            std::to_string(std::llabs(tenths) % 10);
    return text;
}

}  // namespace

std::vector<std::string> ShapingNotices(const CopyPlan& plan, const RunOutcome& outcome) {
    std::map<std::size_t, std::vector<std::string>> notices;  // by item, in plan order
    for (std::size_t index = 0; index < plan.items.size(); ++index) {
        const PlanItem& item = plan.items[index];
        if (item.shaping && item.shaping->tagsNotRead)
            notices[index].push_back(media::NotReadLine(*item.shaping->tagsNotRead));
    }
    for (const auto& [index, line] : outcome.notLevelled) notices[index].push_back(line);
    std::vector<std::string> lines;
    for (const auto& [index, said] : notices) {
        if (outcome.items[index] != ItemOutcome::Copied) continue;
        for (const std::string& line : said)
            lines.push_back(plan.items[index].source + ": " + line);
    }
    return lines;
}

std::string LoudnessText(const media::loudness::Loudness& loudness,
                         const platform::NumberFormat& format) {
    return "было " + Decibels(loudness.lufs, format) + " LUFS, пик " +
           Decibels(loudness.truePeakDb, format) + " dBTP";
}

}  // namespace trekvoz
