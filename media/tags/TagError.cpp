#include "media/tags/TagError.h"

namespace trekvoz::media {

std::string CauseText(const TagError& error) {
    switch (error.cause) {
        case TagCause::NoTagType:
            return "теги этого формата не распознаны";
        case TagCause::Unreadable:
            return "файл не читается";
        case TagCause::DamagedFile:
            return "файл повреждён";
        case TagCause::CutTag:
            return "тег ID3v2 обрезан";
        case TagCause::DamagedTag:
            return "тег ID3v2 повреждён";
        case TagCause::NoMpegAudio:
            return "в файле не найден звук MP3";
        case TagCause::SourceChanged:
            return "файл изменился, пока его читали";
        case TagCause::Stopped:
            return "остановлено";
    }
    return "файл повреждён";
}

std::string NotReadLine(const TagError& error) {
    return "теги не прочитаны: " + CauseText(error);
}

}  // namespace trekvoz::media
