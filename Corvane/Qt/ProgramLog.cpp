#include "Corvane/Qt/ProgramLog.hpp"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace cvn::ProgramLog {
namespace {

std::atomic<bool> verbose{false};
std::mutex writing;

std::string_view levelName(LogLevel level) {
    switch (level) {
        case LogLevel::debug:
            return "debug";
        case LogLevel::info:
            return "info ";
        case LogLevel::warning:
            return "warn ";
        case LogLevel::error:
            return "error";
    }
    return "info ";
}

std::string timestamp() {
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
    return buffer;
}

}  // namespace

void setVerbose(bool on) {
    verbose.store(on, std::memory_order_relaxed);
}
bool isVerbose() {
    return verbose.load(std::memory_order_relaxed);
}

std::string format(LogLevel level, std::string_view component, std::string_view message) {
    std::string line(levelName(level));
    line += ' ';
    line += component;
    line += ": ";
    // One message, one line: a newline inside would pass for a line of its own.
    for (char c : message) line += (c == '\n' || c == '\r') ? ' ' : c;
    return line;
}

void write(LogLevel level, std::string_view component, std::string_view message) {
    if (level == LogLevel::debug && !isVerbose()) return;
    std::string line = timestamp() + ' ' + format(level, component, message) + '\n';
    std::lock_guard lock(writing);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace cvn::ProgramLog
