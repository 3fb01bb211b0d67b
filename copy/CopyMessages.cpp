/*
 * Builds the Russian texts that tell the user why a copy or a playlist failed, and what a
 * destination is called. CauseText turns an error into a phrase without a capital or a final stop,
 * and the two failure messages put it after a colon. The remaining functions stand alone, and
 * nothing here keeps state.
 */
#include "copy/CopyMessages.h"

#include "copy/SongConversion.h"

namespace trekvoz {

using platform::CopyCause;
using platform::CopySide;
using platform::DestinationKind;

namespace {

// Such phones take files only as whole uploads, as the file manager makes them.
constexpr std::string_view kWholeUploadAdvice =
    ". Скопируйте файлы файловым менеджером (он передаёт файл целиком, и такие телефоны его "
    "принимают), на карту памяти телефона через кардридер или средствами передачи файлов "
    "самого телефона";

}  // namespace

// The switch has no default, so a compiler can point out a cause that has no text yet; without one
// the message would end after its colon.
std::string CauseText(const platform::CopyError& error, DestinationKind destination) {
    std::string text;
    switch (error.cause) {
        case CopyCause::NoSpace:
            text = "нет места на карте";
            break;
        case CopyCause::MediumGone:
            // The same cause can strike either end of the copy, and the side tells whether the
            // card or the disk with the source file is gone.
            text = error.side == CopySide::Target ? "карта извлечена или недоступна"
                                                  : "диск с файлом отключён или недоступен";
            break;
        case CopyCause::MediumReadOnly:
            text = "карта защищена от записи";
            break;
        case CopyCause::TargetReadOnly:
            text = "файл на карте только для чтения";
            break;
        case CopyCause::TargetIsFolder:
            text = "на карте папка с таким именем";
            break;
        case CopyCause::SourceUnreadable:
            text = "не удаётся прочитать файл";
            break;
        case CopyCause::SourceGone:
            text = "файл не найден";
            break;
        case CopyCause::NameRefused:
            text = "карта не принимает такое имя файла";
            break;
        case CopyCause::NoAccess:
            text = "нет доступа к папке";
            break;
        case CopyCause::TooLarge:
            text = "файл слишком велик для карты";
            break;
        case CopyCause::WritesRefused:
            text = "устройство не даёт записывать файлы по этому пути";
            // The advice begins with its own full stop and space, so it follows the cause as a new
            // sentence, and it ends without a stop as the other causes do.
            if (destination == DestinationKind::Phone) text += kWholeUploadAdvice;
            break;
        case CopyCause::CantRename:
            text = "карта не переименовывает файлы";
            break;
        case CopyCause::NotKept:
            text = "время или права файла не сохранены";
            break;
        case CopyCause::DeviceFails:
            text = "устройство сообщает об ошибке ввода-вывода";
            break;
        case CopyCause::ReadBackWrong:
        case CopyCause::CardLostData:
            text = "при проверке на карте оказалось не то, что записано";
            break;
        case CopyCause::GivenUp:
            text = "копирование остановлено";
            break;
        case CopyCause::SoundUnreadable:
        case CopyCause::StagingFailed:
            // These two causes come from converting a song, so the error is turned back into a
            // conversion error and worded by the function of the same name in `convert`.
            text = convert::CauseText(ConvertErrorOf(error));
            break;
        case CopyCause::Other:
            // The only text that shows the raw number: an error of 5 gives "ошибка (код 5)".
            text = "ошибка (код " + std::to_string(error.error) + ")";
            break;
    }
    // Added after the switch because it can go with any cause: the user must learn that the
    // earlier file is lost too, as in "нет места на карте, прежний файл на карте удалён".
    if (error.oldTargetGone) text += ", прежний файл на карте удалён";
    return text;
}

std::string CopyFailureMessage(const std::string& source, const platform::CopyError& error,
                               DestinationKind destination) {
    return "Произошла ошибка при копировании файла " + source + ": " +
           CauseText(error, destination);
}

// Unlike CopyFailureMessage, this one ends with a full stop, so a caller that adds text after
// either must mind the difference.
std::string CreateFailureMessage(const std::string& path, const platform::CopyError& error,
                                 DestinationKind destination) {
    return "Ошибка. Неудаётся создать файл " + path + ": " + CauseText(error, destination) + ".";
}

std::string DestinationName(DestinationKind destination) {
    switch (destination) {
        case DestinationKind::Card:
            return {};
        case DestinationKind::Phone:
            return "Телефон (MTP)";
        case DestinationKind::Camera:
            return "Камера (PTP)";
    }
    // Reached only by a value outside the enumeration, which is named like a plain card: not at
    // all.
    return {};
}

// Expects at least one name, since an empty list would give the plural sentence with nothing in
// it. One name has its own branch because both the noun and the verb change with the number.
std::string NotUpdatedText(const std::vector<std::string>& names) {
    if (names.size() == 1) return "Плейлист " + names.front() + " не обновлён";
    std::string text = "Плейлисты ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The last name is joined with " и ", those before it with a comma: three names a, b, c
        // give "a, b и c", and two give "a и b".
        if (i > 0) text += i + 1 == names.size() ? " и " : ", ";
        text += names[i];
    }
    return text + " не обновлены";
}

}  // namespace trekvoz
