// A PostgreSQL server of the test's own: Debian's server binaries, a data
// directory made by initdb in a temporary directory (once per test program,
// copied for each server), listening on a Unix socket there and on no
// network address. Started by the constructor and stopped by Stop or the
// destructor; a server that cannot start fails the test in one line.
#pragma once

#include <sys/types.h>

#include <string>

namespace testsupport {

class PostgresServer {
public:
    PostgresServer();
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    bool Running() const { return pid_ > 0; }
    // The history's URI: the user, its password and the socket's directory.
    std::string Uri() const;
    std::string UriWithPassword(const std::string& password) const;
    const std::string& SocketDirectory() const { return directory_; }
    static const char* Password() { return "s3cret-Pa55"; }

    // Ends the server: at once, as a crash or a pulled cable would
    // (immediate), or as an administrator would (fast).
    void Stop(bool immediately = false);
    // Starts it again on the same data.
    bool Start();

private:
    std::string directory_;  // the data and the socket
    pid_t pid_ = 0;
};

}  // namespace testsupport
