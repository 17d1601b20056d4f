#pragma once
// The texts the port component passes to OnError (UTF-8; lines end in CR LF).

#include <string>

namespace kv::port_texts {

inline constexpr const char* BadHandle =
    "Порт не открыт !\r\nнедопустимое значение\r\nдескриптора устройства";
inline constexpr const char* SetupFailed =
    "Порт не открыт!\r\nНевозможно выполнить настройку\r\nпараметров порта";
inline constexpr const char* ConfigFailed = "Невозможно выполнить\r\nконфигурацию порта";
inline constexpr const char* TimeoutsFailed = "Параметры \"Тайм-аута\" порта\r\nне устанолены";
inline constexpr const char* NumberWhileOpen =
    "Изменение номера\r\nдля открытого порта\r\nневозможно!";
inline constexpr const char* EventsWhileOpen =
    "Невозможно изменить\r\nсписок событий\r\nоткрытого порта";
inline constexpr const char* ReadBufWhileOpen =
    "Невозможно изменить\r\nобъем приемного буфера\r\nоткрытого порта";
inline constexpr const char* WriteBufWhileOpen =
    "Невозможно изменить\r\nобъем буфера передачи\r\nоткрытого порта";
inline constexpr const char* DtrFailed = "Ошибка установки \"DTR\"";
inline constexpr const char* RtsFailed = "Ошибка установки \"RTS\"";
inline constexpr const char* BreakFailed = "Ошибка установки \"BREAK\"";
inline constexpr const char* XonFailed = "Ошибка установки \"XOn\"";
inline constexpr const char* XoffFailed = "Ошибка установки \"XOff\"";
inline constexpr const char* Vanished = "Порт недоступен: устройство отключено";

// No permission, the node's group may use it: the remedy is to join that group.
inline std::string AccessDenied(const std::string& path, const std::string& group,
                                const std::string& user) {
    return "Порт не открыт!\r\nНет доступа к " + path + ".\r\nУстройство принадлежит группе " +
           group + ".\r\nВключите пользователя в эту группу:\r\nsudo usermod -aG " + group + " " +
           user + "\r\nи войдите в систему заново.";
}

// No permission, and the node's mode shuts out its group as well (or it cannot be read).
inline std::string AccessClosed(const std::string& path, const std::string& group) {
    return "Порт не открыт!\r\nНет доступа к " + path +
           (group.empty() ? std::string(".") : ".\r\nУстройство принадлежит группе " + group +
                                                   ",\r\nно закрыто и для этой группы.") +
           "\r\nОбратитесь к администратору.";
}

// No permission, and the node belongs to the superuser's group: only the administrator can
// give access.
inline std::string AccessAdminOnly(const std::string& path, const std::string& group) {
    return "Порт не открыт!\r\nНет доступа к " + path + ".\r\nУстройство принадлежит группе " +
           group + ".\r\nОбратитесь к администратору.";
}

inline std::string Busy(const std::string& path, const std::string& command, long pid) {
    return "Порт не открыт!\r\n" + path + " занят другой программой:\r\n" + command +
           " (PID " + std::to_string(pid) + ").\r\nЗакройте её и повторите попытку.";
}

inline std::string BusyUnknown(const std::string& path) {
    return "Порт не открыт!\r\n" + path +
           " занят другой программой;\r\nкакой именно, система не сообщает.\r\n"
           "Закройте её и повторите попытку.";
}

// Claimed by a lock file that names no running program this one can see.
inline std::string BusyLockFile(const std::string& path, const std::string& lockFile) {
    return "Порт не открыт!\r\n" + path + " занят другой программой:\r\nего блокирует файл " +
           lockFile + ".\r\nЗакройте её и повторите попытку;\r\nесли порт никто не занимает, "
           "удалите этот файл.";
}

// The same, where this user may not remove that file: its owner or the administrator can.
inline std::string BusyLockFileOfOther(const std::string& path, const std::string& lockFile,
                                       const std::string& owner) {
    return "Порт не открыт!\r\n" + path + " занят другой программой:\r\nего блокирует файл " +
           lockFile + ".\r\nЗакройте её и повторите попытку;\r\nесли порт никто не занимает, "
           "этот файл может удалить\r\nего владелец (" + owner + ") или администратор.";
}

inline std::string Console(const std::string& path) {
    return "Порт не открыт!\r\n" + path + " - консоль системы: программа её не открывает.\r\n"
           "Выберите порт адаптера.";
}

inline std::string Missing(const std::string& path) {
    return "Порт не открыт!\r\nУстройство " + path +
           " не найдено.\r\nПроверьте, подключен ли адаптер.";
}

}  // namespace kv::port_texts
