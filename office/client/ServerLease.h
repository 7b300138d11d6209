#pragma once

#include "office/client/ServerKeeper.h"

#include <memory>

// One office server lent by its keeper. Giving the lease back, or dropping it, is the only way a
// server returns to the keeper, which keeps it waiting for the next user or ends it; a lease
// ends no server itself. Moved, never copied: a server has one borrower at a time.
namespace office {

class ServerProcess;

class ServerLease {
public:
    ServerLease() = default;
    ~ServerLease() { giveBack(); }
    ServerLease(ServerLease&& other) noexcept;
    ServerLease& operator=(ServerLease&& other) noexcept;
    ServerLease(const ServerLease&) = delete;
    ServerLease& operator=(const ServerLease&) = delete;

    explicit operator bool() const { return m_server != nullptr; }
    ServerProcess* operator->() const { return m_server.get(); }
    ServerProcess& operator*() const { return *m_server; }

    // Returns the server to the keeper; the lease is empty then.
    void giveBack();
    // Returns a server that must not serve again: the keeper ends it.
    void giveBackSpoiled();

private:
    friend class ServerKeeper;
    ServerLease(std::shared_ptr<ServerKeeper::State> keeper, std::shared_ptr<ServerProcess> server);

    // The keeper's state, which outlives the keeper while a lease is out.
    std::shared_ptr<ServerKeeper::State> m_keeper;
    std::shared_ptr<ServerProcess> m_server;
};

} // namespace office
