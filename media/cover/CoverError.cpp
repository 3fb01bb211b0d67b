#include "media/cover/CoverError.h"

#include "media/cover/FolderPictures.h"

namespace trekvoz::media {
namespace {

std::string Why(CoverCause cause) {
    switch (cause) {
        case CoverCause::Undecodable:
            return "картинка повреждена или не в формате JPEG или PNG";
        case CoverCause::TooLarge:
            return "файл картинки больше " + std::to_string(kPictureBytes >> 20) + " МБ";
        case CoverCause::Unreadable:
            return "файл картинки не читается";
        case CoverCause::NotShrunk:
            return "не хватило памяти, чтобы уменьшить картинку";
    }
    return "картинка повреждена";
}

}  // namespace

std::string CauseText(const CoverError& error) {
    std::string text = "обложка не добавлена: " + Why(error.cause);
    if (!error.file.empty()) text.append(": ").append(error.file);
    return text;
}

}  // namespace trekvoz::media
