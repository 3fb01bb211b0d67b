#include "copy/texts/CopyMessages.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>

#include "copy/run/ConversionResult.h"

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

// What the system said by an errno, whichever side it came from: for a failure whose cause
// has no words of its own.
std::optional<std::string_view> SystemWords(int error) {
    switch (error) {
        case ELOOP:
            return "на пути к файлу символическая ссылка, по которой не пройти";
        case ENOTDIR:
            return "часть пути к файлу — не папка";
        case ENAMETOOLONG:
            return "слишком длинное имя файла или путь к нему";
        case ETXTBSY:
            return "файл занят другой программой";
        case EMFILE:
            return "программа открыла слишком много файлов";
        case ENFILE:
            return "в системе открыто слишком много файлов";
        case ENOMEM:
            return "не хватает памяти";
        case EBUSY:
            return "файл или папка заняты системой";
        case EEXIST:
            return "такое имя уже занято";
        case ENOTEMPTY:
            return "на месте файла папка, и в ней есть файлы";
        case EISDIR:
            return "на месте файла папка";
        case EMLINK:
            return "в папке слишком много вложенных папок";
        case EOVERFLOW:
            return "файл слишком велик для этой операции";
        case EINVAL:
            return "устройство не принимает такую операцию";
        case ENOTSUP:  // EOPNOTSUPP too: one value on Linux
            return "устройство не поддерживает эту операцию";
        case ENOSYS:
            return "система не поддерживает эту операцию";
        case EXDEV:
            return "файл нельзя перенести на другой диск";
        case EINTR:
            return "операция прервана";
        case EAGAIN:  // EWOULDBLOCK too
            return "устройство занято и не отвечает сразу";
        case EPIPE:
            return "связь с устройством прервана";
        case ESTALE:
            return "устройство подключено заново, и прежний путь к файлу недействителен";
        case EBADF:
        case EFAULT:
        case EDESTADDRREQ:
            return "внутренняя ошибка программы";
        default:
            return std::nullopt;
    }
}

// A failure of an errno that no words here know: its name, so that it can still be looked up.
std::string UnknownSystemFailure(int error) {
    std::string text = "непредвиденная ошибка системы";
    if (const char* name = error != 0 ? strerrorname_np(error) : nullptr)
        text.append(" (").append(name).append(")");
    return text;
}

// The words of a failure on the card's side that an errno told.
std::string TargetWords(const platform::CopyError& error) {
    switch (error.cause) {
        case CopyCause::NoSpace:
            return error.error == EDQUOT ? "превышена дисковая квота" : "нет места на карте";
        case CopyCause::MediumGone:
            if (error.error == EIO) return "ошибка ввода-вывода: карта неисправна или извлечена";
            if (error.error == ENODEV) return "устройство карты отключено";
            if (error.error == ENXIO) return "устройство карты не отвечает";
            return "карта извлечена или недоступна";
        case CopyCause::NoAccess:
            return error.error == EPERM ? "система запрещает запись в эту папку"
                                        : "нет доступа к папке";
        case CopyCause::NameRefused:
            return error.error == ENAMETOOLONG
                       ? "имя файла или путь к нему слишком длинные для карты"
                       : "карта не принимает такое имя файла";
        default:
            if (const std::optional<std::string_view> words = SystemWords(error.error))
                return std::string(*words);
            return UnknownSystemFailure(error.error);
    }
}

// The words of a failure on the source's side that an errno told.
std::string SourceWords(const platform::CopyError& error) {
    if (error.cause == CopyCause::MediumGone) {
        if (error.error == ENODEV) return "устройство с файлом отключено";
        if (error.error == ENXIO) return "устройство с файлом не отвечает";
        return "диск с файлом отключён или недоступен";
    }
    std::string text = "не удаётся прочитать файл";
    std::optional<std::string_view> detail;
    switch (error.error) {
        case EACCES:
            detail = "нет прав на чтение";
            break;
        case EPERM:
            detail = "система запрещает его читать";
            break;
        case EIO:
            detail = "ошибка чтения с диска";
            break;
        case EISDIR:
        case EINVAL:  // what the open of a source says of a device, a pipe or a socket
            detail = "не обычный файл";
            break;
        default:
            detail = SystemWords(error.error);
            break;
    }
    if (detail) text.append(": ").append(*detail);
    return text;
}

}  // namespace

std::string CauseText(const platform::CopyError& error, DestinationKind destination) {
    std::string text;
    switch (error.cause) {
        case CopyCause::MediumReadOnly:
            text = "карта защищена от записи";
            break;
        case CopyCause::TargetReadOnly:
            text = "файл на карте только для чтения";
            break;
        case CopyCause::TargetIsFolder:
            text = "на карте папка с таким именем";
            break;
        case CopyCause::SourceGone:
            text = "файл не найден";
            break;
        case CopyCause::NameTaken:
            text = "на её месте уже есть файл или ссылка";
            break;
        case CopyCause::TargetIsSource:
            text = "на его месте исходный файл";
            break;
        case CopyCause::TooLarge:
            text = "файл слишком велик для карты";
            break;
        case CopyCause::WritesRefused:
            text = "устройство не даёт записывать файлы по этому пути";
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
            text = convert::CauseText(ConvertErrorOf(error));
            break;
        // Told by the errno behind them, in its words where it says more than the cause.
        case CopyCause::NoSpace:
        case CopyCause::MediumGone:
        case CopyCause::NoAccess:
        case CopyCause::NameRefused:
        case CopyCause::SourceUnreadable:
        case CopyCause::Other:
            text = error.side == CopySide::Source ? SourceWords(error) : TargetWords(error);
            break;
    }
    if (error.oldTargetGone) text += ", прежний файл на карте удалён";
    return text;
}

std::string CopyFailureMessage(const std::string& source, const platform::CopyError& error,
                               DestinationKind destination) {
    return "Произошла ошибка при копировании файла " + source + ": " +
           CauseText(error, destination);
}

std::string CreateFailureMessage(const std::string& path, const platform::CopyError& error,
                                 DestinationKind destination) {
    return "Ошибка. Неудаётся создать файл " + path + ": " + CauseText(error, destination) + ".";
}

std::string PlaylistRefusedMessage(const PlaylistRefused& refused,
                                   platform::DestinationKind destination) {
    std::string message = CreateFailureMessage(refused.path, refused.error, destination);
    if (refused.notUpdated) message.append(" ").append(NotUpdatedText(refused.notUpdated->names));
    return message;
}

std::string FolderFailureMessage(const std::string& folder, const platform::CopyError& error,
                                 DestinationKind destination) {
    return "Не удалось создать папку " + folder + ": " + CauseText(error, destination);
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
    return {};
}

std::string NotUpdatedText(const std::vector<std::string>& names) {
    if (names.size() == 1) return "Плейлист " + names.front() + " не обновлён";
    std::string text = "Плейлисты ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += i + 1 == names.size() ? " и " : ", ";
        text += names[i];
    }
    return text + " не обновлены";
}

}  // namespace trekvoz
