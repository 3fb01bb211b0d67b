// «Настроить для плеера…» and «Плеер»: the player's settings, kept in the settings file's
// [player] group, and the line under the options that sums them up.
#include <QSignalBlocker>

#include "copy/plan/KeptPlayerSettings.h"
#include "copy/plan/PlayerSets.h"
#include "copy/texts/PlayerSummary.h"
#include "ui/TForm1.h"

namespace trekvoz {

namespace {

constexpr std::string_view kPlayerGroup = "player";
constexpr std::string_view kChosenSetName = "Set";

QString Utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

void TForm1::PlayerButtonClick() {
    if (const std::optional<PlayerSettings> edited =
            playerDialog_.EditPlayerSettings(playerSettings_))
        UsePlayerSettings(*edited, chosenPlayerSet_);
}

void TForm1::PlayerBoxChange() {
    const std::span<const PlayerSet> sets = PlayerSets();
    const auto chosen = static_cast<std::size_t>(PlayerBox.currentIndex());
    // «Свой набор» is what the settings are already.
    if (chosen < sets.size()) UsePlayerSettings(sets[chosen].settings, sets[chosen].key);
}

void TForm1::UsePlayerSettings(const PlayerSettings& settings, std::string_view chosenSet) {
    playerSettings_ = settings;
    const std::optional<std::size_t> shown = SetShown(settings, chosenSet);
    chosenPlayerSet_ = shown ? PlayerSets()[*shown].key : std::string_view();
    KeptTexts kept = KeptTextsOf(playerSettings_);
    kept.emplace(kChosenSetName, chosenPlayerSet_);
    folders_.RememberTexts(kPlayerGroup, kept);
    ShowPlayerSettings();
    ApplyCopyEnableRule();
}

void TForm1::RestorePlayerSettings() {
    const KeptTexts kept = folders_.Texts(kPlayerGroup);
    playerSettings_ = PlayerSettingsFrom(kept);
    const auto chosen = kept.find(kChosenSetName);
    chosenPlayerSet_ = chosen == kept.end() ? std::string() : chosen->second;
    ShowPlayerSettings();
}

void TForm1::ShowPlayerSettings() {
    const std::size_t ownIndex = PlayerSets().size();
    const std::optional<std::size_t> shown = SetShown(playerSettings_, chosenPlayerSet_);
    const QSignalBlocker shownByTheWindow(PlayerBox);
    // «Свой набор» is listed only while it is what the settings are.
    if (!shown && static_cast<std::size_t>(PlayerBox.count()) == ownIndex)
        PlayerBox.addItem(Utf8(kOwnSetName));
    if (shown && static_cast<std::size_t>(PlayerBox.count()) > ownIndex)
        PlayerBox.removeItem(static_cast<int>(ownIndex));
    PlayerBox.setCurrentIndex(static_cast<int>(shown.value_or(ownIndex)));
    PlayerSummaryLabel.SetCaption(
        QString::fromStdString(PlayerSummary(playerSettings_, WriteM3u8Box.isChecked())));
}

}  // namespace trekvoz
