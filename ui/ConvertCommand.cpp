// «Преобразовать в MP3 то, что плеер не играет» and «Качество MP3»: the looks at the listed
// songs that the estimate waits for, and the conversion a run is given.
#include "copy/plan/PlayerShaping.h"
#include "core/FileKinds.h"
#include "ui/TForm1.h"

namespace trekvoz {

void TForm1::ConvertToMp3BoxClick() {
    const bool convert = ConvertToMp3Box.isChecked();
    Mp3QualityLabel.setEnabled(convert);
    Mp3QualityBox.setEnabled(convert);
    ApplyCopyEnableRule();  // which starts or stops the looks
}

void TForm1::Mp3QualityBoxChange() {
    folders_.RememberMp3Quality(Mp3QualityBox.currentData().toInt());
    ApplyCopyEnableRule();
}

void TForm1::LookAtListedSongs() {
    std::vector<std::string> sources;
    if (ConvertToMp3Box.isChecked()) sources = ListedSources();
    if (sources.empty())
        songLooks_->Cancel();
    else
        songLooks_->Want(std::move(sources));
    ShapeListedSongs();
}

std::vector<std::string> TForm1::ListedSources() {
    std::vector<std::string> sources;
    state_.tracks().ForEachEntry([&](const TrackEntry& entry) {
        if (entry.Found() && PassesMp3Filter(entry.name, state_.OnlyMp3))
            sources.push_back(entry.source);
    });
    return sources;
}

bool TForm1::LooksPending() {
    return (ConvertToMp3Box.isChecked() && !songLooks_->AllSeen(ListedSources())) ||
           ShapingPending();
}

std::optional<Conversion> TForm1::ChosenConversion() const {
    if (!ConvertToMp3Box.isChecked()) return std::nullopt;
    // The plans hold the looks as long as they read them, on the planning worker too.
    return Conversion{
        Mp3QualityBox.currentData().toInt(),
        [looks = songLooks_](const std::string& source) { return looks->Find(source); }};
}

void TForm1::ShapeListedSongs() {
    std::vector<std::string> sources;
    if (ShapesSongs(playerSettings_)) sources = ListedSources();
    if (sources.empty()) {
        shapeLooks_->Cancel();
        return;
    }
    const auto asked = std::tuple(playerSettings_, ConvertToMp3Box.isChecked(),
                                  Mp3QualityBox.currentData().toInt());
    if (asked != shapedFor_) {
        shapeLooks_->Shape(ShapeOptionsOf(playerSettings_, std::get<2>(asked)), std::get<1>(asked));
        shapedFor_ = asked;
    }
    shapeLooks_->Want(std::move(sources));
}

bool TForm1::ShapingPending() {
    return ShapesSongs(playerSettings_) && !shapeLooks_->AllSeen(ListedSources());
}

std::optional<Shaping> TForm1::ChosenShaping() const {
    if (!ShapesSongs(playerSettings_)) return std::nullopt;
    // The plans hold the decisions as long as they read them, on the planning worker too.
    return Shaping{
        [looks = shapeLooks_](const std::string& source) { return looks->Find(source); }};
}

}  // namespace trekvoz
