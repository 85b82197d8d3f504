#pragma once
// One prepared SQLite statement, finalised when it goes, with the binds and column reads the clipboard history
// uses. Private to the history: its header is not part of what callers include.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace cvn {

class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, const char* sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool prepared() const { return stmt_ != nullptr; }
    sqlite3_stmt* get() const { return stmt_; }

    // Text by its byte length, so an embedded NUL is stored whole; SQLite copies it at once.
    void bindText(int index, std::string_view text);
    void bindOptionalText(int index, const std::optional<std::string>& text);
    void bindBlob(int index, const std::optional<std::vector<std::uint8_t>>& bytes);
    void bindDouble(int index, double value);
    void bindInt(int index, int value);
    void bindInt64(int index, std::int64_t value);

    int step();
    // Ready to step again with new binds.
    void reset();

    bool isNull(int column) const;
    std::optional<std::string> text(int column) const;
    std::int64_t int64(int column) const;

private:
    sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace cvn
