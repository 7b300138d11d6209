#pragma once

#include "office/client/OfficeServer.h"

#include <memory>

// One office server lent by its keeper. Giving the lease back, or dropping it, is the only way a
// server returns to the keeper, which keeps it waiting for the next user or ends it; a lease
// ends no server itself. Moved, never copied: a server has one borrower at a time.
namespace office {

class ServerKeeper;
class ServerProcess;

class ServerLease {
public:
    ServerLease() = default;
    ServerLease(ServerKeeper& keeper, std::shared_ptr<ServerProcess> server,
                const OfficeServerOptions& options);
    ~ServerLease() { giveBack(); }
    ServerLease(ServerLease&& other) noexcept;
    ServerLease& operator=(ServerLease&& other) noexcept;
    ServerLease(const ServerLease&) = delete;
    ServerLease& operator=(const ServerLease&) = delete;

    explicit operator bool() const { return m_server != nullptr; }
    ServerProcess* operator->() const { return m_server.get(); }
    ServerProcess& operator*() const { return *m_server; }
    // For the objects made on the server, which keep its channel until they are released.
    const std::shared_ptr<ServerProcess>& server() const { return m_server; }

    // Returns the server to the keeper; the lease is empty then.
    void giveBack();
    // Returns a server that must not serve again: the keeper ends it.
    void giveBackSpoiled();

private:
    ServerKeeper* m_keeper = nullptr;
    std::shared_ptr<ServerProcess> m_server;
    OfficeServerOptions m_options;
};

} // namespace office
