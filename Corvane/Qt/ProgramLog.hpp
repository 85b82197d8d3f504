#pragma once
// The program's log: one line per message on stderr with the time, the level and the component
// ("2026-01-01T12:00:00.000Z info  start: …"). Debug lines are written only when verbose. Safe from any thread.
#include <string>
#include <string_view>

namespace cvn {

enum class LogLevel { debug, info, warning, error };

namespace ProgramLog {

void setVerbose(bool verbose);
bool isVerbose();
void write(LogLevel level, std::string_view component, std::string_view message);
// The line as written, without the time: "info  start: message".
std::string format(LogLevel level, std::string_view component, std::string_view message);

inline void debug(std::string_view component, std::string_view message) {
    write(LogLevel::debug, component, message);
}
inline void info(std::string_view component, std::string_view message) {
    write(LogLevel::info, component, message);
}
inline void warning(std::string_view component, std::string_view message) {
    write(LogLevel::warning, component, message);
}
inline void error(std::string_view component, std::string_view message) {
    write(LogLevel::error, component, message);
}

}  // namespace ProgramLog
}  // namespace cvn
