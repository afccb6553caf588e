#include "documents/file_error_text.h"

#include <cerrno>

std::string FileErrorText(int osError) {
  switch (osError) {
    case ENOENT: return "Файл не найден";
    case ENOTDIR: return "Путь не найден";
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return "Нет доступа";
    case ENOSPC:
    case EDQUOT: return "Нет места на диске";
    case EMFILE:
    case ENFILE: return "Слишком много открытых файлов";
    case ENAMETOOLONG: return "Некорректное имя файла";
    default: return "Ошибка ввода-вывода";
  }
}

std::string FileErrorText(const SaveFileError& error) {
  using Kind = SaveFileError::Kind;
  switch (error.kind) {
    case Kind::NotFound: return error.osError ? FileErrorText(error.osError) : "Файл не найден";
    case Kind::Locked: return "Файл уже заблокирован";
    case Kind::AccessDenied: return "Нет доступа";
    case Kind::NoSpace: return "Нет места на диске";
    case Kind::Io: return FileErrorText(error.osError);
    case Kind::Truncated:
    case Kind::Damaged: return "Поврежденный файл данных";
    case Kind::NotSaveFile:
    case Kind::NewerVersion: return "Неверная структура файла";
    case Kind::WrongPassword: return "Неверный пароль файла";
    default: return "Ошибка ввода-вывода";
  }
}
