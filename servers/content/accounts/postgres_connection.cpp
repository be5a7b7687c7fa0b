// PostgreSQL through libpq: each statement text is prepared once per connection under a name of
// its own, and its parameters travel as text apart from the statement.
#include "servers/content/accounts/postgres_connection.h"

#include <libpq-fe.h>

#include <memory>

namespace ww::content::accounts {
namespace {

// Runs statements and scripts over one libpq connection and turns the results into rows of
// optional text. Query and ExecuteScript first call ReconnectIfLost, then hand their PGresult to
// Rows, which owns and frees it and throws when the status is a failure. Query also goes through
// Prepared, whose map from statement text to name is true only for the current server session and
// is therefore emptied on a reset.
constexpr const char* kUniqueViolation = "23505";

struct ResultDeleter {
  void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

std::string ErrorOf(PGconn* connection) {
  std::string message = PQerrorMessage(connection);
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
  return message;
}

}  // namespace

PostgresConnection::PostgresConnection(const std::string& connectionString)
    : connection_(PQconnectdb(connectionString.c_str())) {
  // PQconnectdb returns null only when it cannot allocate; other failures give an object with a
  // bad status, which still has to be freed.
  if (!connection_ || PQstatus(connection_) != CONNECTION_OK) {
    // A constructor that throws runs no destructor: the failed connection is let go here.
    const std::string reason = connection_ ? ErrorOf(connection_) : "no memory";
    // The reason is copied out first because the message lives inside the connection. PQfinish
    // accepts null.
    PQfinish(connection_);
    throw StoreFailure("PostgreSQL: cannot connect (" + reason + ")");
  }
  // Lesser notices would otherwise reach libpq's default handler, which prints them to stderr.
  Result quiet(PQexec(connection_, "SET client_min_messages TO warning"));
}

PostgresConnection::~PostgresConnection() { PQfinish(connection_); }

std::vector<SqlRow> PostgresConnection::Query(std::string_view sql, std::span<const SqlValue> parameters) {
  ReconnectIfLost();
  // `texts` owns the characters that `values` points to. It has its full size from the start,
  // since growing it could move the strings and leave dangling pointers.
  std::vector<std::string> texts(parameters.size());
  std::vector<const char*> values(parameters.size(), nullptr);
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    if (const auto* integer = std::get_if<std::int64_t>(&parameters[i])) {
      texts[i] = std::to_string(*integer);
    } else if (const auto* text = std::get_if<std::string>(&parameters[i])) {
      texts[i] = *text;
    } else {
      // The pointer stays null, which libpq sends as SQL NULL; an empty string gets a real pointer
      // and stays an empty text.
      continue;
    }
    values[i] = texts[i].c_str();
  }
  const std::string& name = Prepared(sql, static_cast<int>(parameters.size()));
  PGresult* result = PQexecPrepared(connection_, name.c_str(), static_cast<int>(values.size()), values.data(),
                                    nullptr, nullptr, 0);
  return Rows(result, "statement failed");
}

void PostgresConnection::ExecuteScript(std::string_view sql) {
  ReconnectIfLost();
  // PQexec accepts several statements separated by semicolons, stops at the first that fails and
  // returns the last result.
  Rows(PQexec(connection_, std::string(sql).c_str()), "script failed");
}

const std::string& PostgresConnection::Prepared(std::string_view sql, int parameterCount) {
  if (const auto it = statementNames_.find(sql); it != statementNames_.end()) return it->second;
  // Names run s0, s1, s2 with the size of the map. They stay unique because entries are never
  // removed singly, only all together when a new session begins.
  const std::string name = "s" + std::to_string(statementNames_.size());
  Rows(PQprepare(connection_, name.c_str(), std::string(sql).c_str(), parameterCount, nullptr),
       "cannot prepare a statement");
  // Reached only if the prepare succeeded, so a failed statement is not remembered. The reference
  // returned stays valid as the map grows.
  return statementNames_.emplace(std::string(sql), name).first->second;
}

// A server restart breaks the connection; one reset gets a new one, whose statements are new.
void PostgresConnection::ReconnectIfLost() {
  if (PQstatus(connection_) == CONNECTION_OK) return;
  PQreset(connection_);
  statementNames_.clear();
  if (PQstatus(connection_) != CONNECTION_OK)
    throw StoreFailure("PostgreSQL: connection lost (" + ErrorOf(connection_) + ")");
}

std::vector<SqlRow> PostgresConnection::Rows(PGresult* raw, const char* what) {
  const Result result(raw);
  // libpq gives a null result when it runs out of memory or cannot send the command, so null
  // counts as a fatal error.
  const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
  if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
    const char* state = result ? PQresultErrorField(result.get(), PG_DIAG_SQLSTATE) : nullptr;
    const std::string message = std::string("PostgreSQL: ") + what + " (" + ErrorOf(connection_) + ")";
    if (state && std::string_view(state) == kUniqueViolation) throw UniqueViolation(message);
    throw StoreFailure(message);
  }
  std::vector<SqlRow> rows(static_cast<std::size_t>(PQntuples(result.get())));
  const int columns = PQnfields(result.get());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (int c = 0; c < columns; ++c) {
      const int row = static_cast<int>(r);
      // PQgetvalue returns an empty string for a null, so the two can be told apart only by asking
      // here.
      if (PQgetisnull(result.get(), row, c)) {
        rows[r].columns.emplace_back();
      } else {
        rows[r].columns.emplace_back(std::string(
            PQgetvalue(result.get(), row, c), static_cast<std::size_t>(PQgetlength(result.get(), row, c))));
      }
    }
  }
  return rows;
}

}  // namespace ww::content::accounts
