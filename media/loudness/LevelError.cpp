#include "media/loudness/LevelError.h"

namespace trekvoz::media::loudness {
namespace {

std::string Why(const LevelError& error) {
    switch (error.cause) {
        case LevelCause::Silent:
            return "в песне тишина";
        case LevelCause::Undecodable:
            return error.detail.empty() ? "звук не декодируется" : error.detail;
        case LevelCause::Stopped:
            return "остановлено";
        case LevelCause::NotMp3:
            return "в файле не найдены кадры MP3";
        case LevelCause::NotLayerIII:
            return "это MPEG Audio Layer I или II, а не MP3";
        case LevelCause::FreeFormat:
            return "MP3 свободного формата (без битрейта в заголовках)";
        case LevelCause::Unreadable:
            return "файл не читается";
        case LevelCause::DamagedFrame:
            break;
    }
    return "в файле повреждённый кадр MP3";
}

}  // namespace

std::string NotLevelledLine(const LevelError& error) {
    return "громкость не выровнена: " + Why(error);
}

}  // namespace trekvoz::media::loudness
