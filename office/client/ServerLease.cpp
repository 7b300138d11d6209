#include "office/client/ServerLease.h"

#include "office/client/ServerKeeper.h"
#include "office/client/ServerProcess.h"

#include <utility>

namespace office {

ServerLease::ServerLease(ServerKeeper& keeper, std::shared_ptr<ServerProcess> server,
                         const OfficeServerOptions& options)
    : m_keeper(&keeper), m_server(std::move(server)), m_options(options) {}

ServerLease::ServerLease(ServerLease&& other) noexcept
    : m_keeper(other.m_keeper), m_server(std::move(other.m_server)),
      m_options(std::move(other.m_options)) {}

ServerLease& ServerLease::operator=(ServerLease&& other) noexcept {
    if (this != &other) {
        giveBack();
        m_keeper = other.m_keeper;
        m_server = std::move(other.m_server);
        m_options = std::move(other.m_options);
    }
    return *this;
}

void ServerLease::giveBack() {
    if (m_server && m_keeper)
        m_keeper->takeBack(std::move(m_server), m_options);
    m_server.reset();
}

void ServerLease::giveBackSpoiled() {
    if (m_server)
        m_server->markSpoiled();
    giveBack();
}

} // namespace office
