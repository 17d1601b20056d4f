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

inline std::string AccessDenied(const std::string& path) {
    return "Порт не открыт!\r\nНет доступа к " + path +
           ".\r\nВключите пользователя в группу dialout\r\nи войдите в систему заново.";
}

inline std::string Busy(const std::string& path) {
    return "Порт не открыт!\r\n" + path +
           " занят другой программой.\r\nЗакройте её и повторите попытку.";
}

}  // namespace kv::port_texts
