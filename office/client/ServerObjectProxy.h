#pragma once

#include "engine/automation/Dispatch.h"

#include <memory>

// An object of tessaly-office as the program sees it: every Invoke is one request and one reply,
// and dropping the last reference tells the server to drop the object too.
namespace office {

class ServerProcess;

class ServerObjectProxy : public automation::DispatchObject {
public:
    ServerObjectProxy(std::shared_ptr<ServerProcess> server, std::int32_t objectId);

    automation::HRESULT Invoke(automation::DISPID dispId, std::uint16_t kind,
                               std::span<automation::Variant> argsLastFirst,
                               automation::Variant* result,
                               automation::ExcepInfo* excepInfo) override;

protected:
    ~ServerObjectProxy() override;

private:
    std::shared_ptr<ServerProcess> m_server;
    std::int32_t m_objectId;
};

} // namespace office
