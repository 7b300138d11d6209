#pragma once

#include "engine/automation/Dispatch.h"

#include <memory>

// An object of tessaly-office as the program sees it: every Invoke is one request and one reply,
// and dropping the last reference tells the server to drop the object too. The objects made on
// one server share its lease: when the last of them goes, the server goes back to its keeper.
namespace office {

class ServerLease;
class ServerProcess;

class ServerObjectProxy : public automation::DispatchObject {
public:
    ServerObjectProxy(std::shared_ptr<ServerLease> lease, std::int32_t objectId);

    automation::HRESULT Invoke(automation::DISPID dispId, std::uint16_t kind,
                               std::span<automation::Variant> argsLastFirst,
                               automation::Variant* result,
                               automation::ExcepInfo* excepInfo) override;

protected:
    ~ServerObjectProxy() override;

private:
    ServerProcess& server() const;

    std::shared_ptr<ServerLease> m_lease;
    std::int32_t m_objectId;
};

} // namespace office
