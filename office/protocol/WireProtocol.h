#pragma once

#include "common/FailureReason.h"

#include "engine/automation/Variant.h"

#include <QByteArray>
#include <QDataStream>
#include <QString>

#include <cstdint>
#include <deque>
#include <vector>

// The messages between the program and tessaly-office. Every message is a frame: a 32-bit
// big-endian length, then a QDataStream body. The program sends one request and waits for one
// reply, except for Release, which is never answered so that dropping objects costs no round trip.
namespace office::wire {

// Ends a connection that announces more than this: the largest page of a real document is far
// smaller, and a broken peer must not make the other side allocate without bound.
constexpr std::uint32_t maxFrameBytes = 512u * 1024u * 1024u;

constexpr QDataStream::Version streamVersion = QDataStream::Qt_6_0;

enum class RequestKind : std::uint8_t {
    CreateApplication = 1,
    Invoke = 2,
    Release = 3,
};

struct Request {
    RequestKind kind = RequestKind::Invoke;
    // An open file that travels beside the frame (SCM_RIGHTS), not in it: the document that
    // Documents.Open names, opened by the program, since the server may not open it by its path.
    // -1 when none came. Owned by whoever holds the request.
    int attachedFile = -1;
    std::int32_t objectId = 0;
    automation::DISPID dispId = 0;
    std::uint16_t invokeKind = 0;
    // Last-first, as Invoke receives them. By-reference arguments point into `byRefTargets`.
    std::vector<automation::Variant> args;
    std::deque<automation::Variant> byRefTargets;
};

struct Reply {
    automation::HRESULT hr = automation::S_OK;
    QString source;
    QString description;
    // With DISP_E_EXCEPTION: what went wrong, for the program to act on (WordErrors.h), or 0.
    automation::HRESULT scode = automation::S_OK;
    // Non-zero when the result is an object of the server: the program makes a proxy for it.
    std::int32_t objectId = 0;
    automation::Variant value;
    // The server must be given no other document after this one (see WordObjectModel).
    bool takesNoOtherDocument = false;
    // Why the call failed, as the server knows it, for the user; None when the code says all.
    FailureReason failure;
};

// Values that cannot cross (objects, by-reference chains) make encoding fail; the caller answers
// DISP_E_TYPEMISMATCH.
bool encodeRequest(const Request& request, QByteArray& body);
bool decodeRequest(const QByteArray& body, Request& request);
bool encodeReply(const Reply& reply, QByteArray& body);
bool decodeReply(const QByteArray& body, Reply& reply);

// The length prefix followed by the body.
QByteArray frame(const QByteArray& body);
// The body length announced by a 4-byte prefix.
std::uint32_t frameLength(const char* prefix);

} // namespace office::wire
