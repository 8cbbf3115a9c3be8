// What went wrong in a database step: a kind the engine decides on, the error
// number that reports and results carry, and the driver's own description.
#pragma once

#include <cstdint>
#include <string>

enum class DbErrorKind
{
    None,
    NotFound,    // the file or the server's database does not exist
    Unreachable, // the server cannot be reached, or refused the login
    Busy,        // another program holds the database (lock or busy driver)
    Corrupt,     // the driver reports the database as damaged
    Foreign,     // the file is not a database of this system
    CannotOpen,  // permissions, a folder in the way, any other open failure
    Failed,      // a statement failed
};

struct DbError
{
    DbErrorKind Kind = DbErrorKind::None;
    // SQLite: the extended result code. PostgreSQL: the five-character SQLSTATE
    // read as a base-36 number (so it does not fit 16 bits). Own checks use the
    // numbers of DbErrorNumbers below.
    int32_t Number = 0;
    std::string Description; // never holds a connection string

    bool IsSet() const { return Kind != DbErrorKind::None; }
    void Clear() { *this = DbError(); }
};

// Numbers of the failures the library finds itself rather than a driver.
namespace DbErrorNumbers {
constexpr int32_t ItemNotFound = 3265; // a column the code reads is not in the row
constexpr int32_t Generic = -1;
} // namespace DbErrorNumbers

// Fills err and returns false, for one-line failure returns.
inline bool DbFail(DbError& err, DbErrorKind kind, int32_t number, std::string description)
{
    err.Kind = kind;
    err.Number = number;
    err.Description = std::move(description);
    return false;
}
