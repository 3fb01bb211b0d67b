#include "media/convert/ConvertError.h"

#include <cerrno>

namespace trekvoz::convert {
namespace {

std::string SoundUnreadable(const char* why) {
    return std::string("не удаётся прочитать звук: ") + why;
}

std::string StagingText(const ConvertError& error) {
    switch (error.error) {
        case ENOSPC:
        case EDQUOT:
            return "не хватает места для преобразования в папке " + error.folder;
        case EROFS:
        case EACCES:
        case EPERM:
            return "папка " + error.folder + " закрыта для записи";
        default:
            return "не удаётся записать преобразованный файл в папку " + error.folder;
    }
}

}  // namespace

std::string CauseText(const ConvertError& error) {
    switch (error.cause) {
        case ConvertCause::UnknownFormat:
            return SoundUnreadable("формат не распознан");
        case ConvertCause::NoAudio:
            return SoundUnreadable("в файле нет звука");
        case ConvertCause::Damaged:
            return SoundUnreadable("файл повреждён");
        case ConvertCause::Protected:
            return SoundUnreadable("звук защищён от копирования");
        case ConvertCause::SourceUnreadable:
            return SoundUnreadable("файл не открывается");
        case ConvertCause::NotRegularFile:
            return SoundUnreadable("не обычный файл");
        case ConvertCause::StagingFailed:
            return StagingText(error);
        case ConvertCause::Stopped:
            return "остановлено";
    }
    return SoundUnreadable("файл повреждён");
}

}  // namespace trekvoz::convert
