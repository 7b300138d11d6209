#pragma once

// The processes that serve a ProgID's objects, as the program that keeps them sees them: it
// creates one pool, gives it to the ProgID's factory when it registers it and to whoever decides
// how many servers to keep, and ends it. Objects are still created by name (CreateObject); the
// pool only says how many servers wait for them, and ends them.
namespace automation {

class ServerPool {
public:
    virtual ~ServerPool() = default;

    // Keeps `count` servers started and waiting, so that the next objects find them warm; a
    // server given back while that many wait ends, and waiting ones beyond the count end now.
    virtual void warmUp(int count) = 0;
    // Ends every server now, from any thread, and starts none again: calls waiting on one fail
    // at once. Never waits for a server being started.
    virtual void endAll() = 0;

protected:
    ServerPool() = default;
    ServerPool(const ServerPool&) = default;
    ServerPool& operator=(const ServerPool&) = default;
};

} // namespace automation
