/*
 * Hands a borrowed server from lease to lease; the emptied one then has nothing to give back.
 */
#include "office/client/ServerLease.h"

#include "office/client/ServerProcess.h"

#include <utility>

namespace office {

ServerLease::ServerLease(std::shared_ptr<ServerKeeper::State> keeper,
                         std::shared_ptr<ServerProcess> server)
    : m_keeper(std::move(keeper)), m_server(std::move(server)) {}

ServerLease::ServerLease(ServerLease&& other) noexcept
    : m_keeper(std::move(other.m_keeper)), m_server(std::move(other.m_server)) {}

ServerLease& ServerLease::operator=(ServerLease&& other) noexcept {
    if (this != &other) {
        // The server held until now must reach takeBack before its pointers are overwritten.
        giveBack();
        m_keeper = std::move(other.m_keeper);
        m_server = std::move(other.m_server);
    }
    return *this;
}

void ServerLease::giveBackSpoiled() {
    // Marked first, since takeBack keeps a server waiting only if usable finds it unspoiled.
    if (m_server)
        m_server->markSpoiled();
    giveBack();
}

} // namespace office
