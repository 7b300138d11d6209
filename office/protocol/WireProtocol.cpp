/*
 * Turns requests and replies into byte bodies and back, and puts a length prefix before a body for
 * the channel. Encoder and decoder of each message read and write the same fields in the same
 * order, with no field names in the bytes, so a change to one side needs the same change on the
 * other. Variants travel as a type tag followed by a payload that depends on it. The decoders
 * return false on input they do not accept and may by then have filled part of their output, so a
 * caller must drop the result.
 */
#include "office/protocol/WireProtocol.h"

#include <QIODevice>
#include <QtEndian>

namespace office::wire {

using namespace automation;

namespace {

// Writes the tag, then the payload. False means the value has no wire form, with its tag already
// in the stream; ServerProcess::call then answers DISP_E_TYPEMISMATCH without sending anything.
bool writeValue(QDataStream& out, const Variant& value, bool insideByRef) {
    out << static_cast<quint16>(value.vt());
    switch (value.vt()) {
    case VT_EMPTY:
        return true;
    case VT_I2:
        out << static_cast<qint16>(value.i2());
        return true;
    case VT_I4:
        out << static_cast<qint32>(value.i4());
        return true;
    case VT_R8:
        out << value.r8();
        return true;
    case VT_BOOL:
        out << value.boolValue();
        return true;
    case VT_BSTR:
        out << value.bstr();
        return true;
    case VT_ERROR:
        out << static_cast<qint32>(value.error());
        return true;
    case VT_ARRAY | VT_UI1:
        out << value.bytes();
        return true;
    case VT_BYREF | VT_VARIANT:
        // One level of reference is all the format carries: the target is written with insideByRef
        // set, so a reference to a reference ends here, as does one without a target.
        if (insideByRef || value.byRefTarget() == nullptr)
            return false;
        return writeValue(out, *value.byRefTarget(), true);
    default:
        return false;
    }
}

// Rebuilds one value. A reference needs somewhere for its target to live, so byRefTargets both
// stores the targets and permits references; with nullptr a reference is refused.
bool readValue(QDataStream& in, Variant& value, std::deque<Variant>* byRefTargets) {
    quint16 vt = 0;
    in >> vt;
    switch (vt) {
    case VT_EMPTY:
        value = Variant();
        break;
    case VT_I2: {
        qint16 v = 0;
        in >> v;
        value = Variant::fromI2(v);
        break;
    }
    case VT_I4: {
        qint32 v = 0;
        in >> v;
        value = Variant::fromI4(v);
        break;
    }
    case VT_R8: {
        double v = 0;
        in >> v;
        value = Variant::fromR8(v);
        break;
    }
    case VT_BOOL: {
        bool v = false;
        in >> v;
        value = Variant::fromBool(v);
        break;
    }
    case VT_BSTR: {
        QString v;
        in >> v;
        value = Variant::fromBstr(v);
        break;
    }
    case VT_ERROR: {
        qint32 v = 0;
        in >> v;
        value = Variant::fromError(v);
        break;
    }
    case VT_ARRAY | VT_UI1: {
        QByteArray v;
        in >> v;
        value = Variant::fromBytes(v);
        break;
    }
    case VT_BYREF | VT_VARIANT: {
        if (byRefTargets == nullptr)
            return false;
        Variant target;
        if (!readValue(in, target, nullptr))
            return false;
        byRefTargets->push_back(std::move(target));
        // The value points into the deque, whose push_back leaves earlier elements where they are;
        // a vector could move them and leave earlier arguments dangling.
        value = Variant::byRef(&byRefTargets->back());
        break;
    }
    default:
        return false;
    }
    // One check covers the tag and the payload, because a stream that has run past its end stays
    // in that state. A cut-off tag reads as 0, which is VT_EMPTY, and is caught here too.
    return in.status() == QDataStream::Ok;
}

void writeFailure(QDataStream& out, const FailureReason& failure) {
    out << static_cast<quint8>(failure.kind) << static_cast<quint8>(failure.cause)
        << failure.subject << failure.causePath << failure.detail
        << static_cast<qint32>(failure.number) << static_cast<qint32>(failure.systemError)
        << failure.pictureSize << failure.pictureFormat;
}

// A kind or cause beyond the last this side knows is a broken peer, as is a truncated value.
bool readFailure(QDataStream& in, FailureReason& failure) {
    quint8 kind = 0;
    quint8 cause = 0;
    qint32 number = 0;
    qint32 systemError = 0;
    in >> kind >> cause >> failure.subject >> failure.causePath >> failure.detail >> number >>
        systemError >> failure.pictureSize >> failure.pictureFormat;
    if (in.status() != QDataStream::Ok || kind > static_cast<quint8>(lastFailureKind) ||
        cause > static_cast<quint8>(lastFailureCause))
        return false;
    failure.kind = static_cast<FailureKind>(kind);
    failure.cause = static_cast<FailureCause>(cause);
    failure.number = number;
    failure.systemError = systemError;
    return true;
}

} // namespace

// A Release body is 5 bytes: 1 for the kind and 4 for the object. An Invoke header takes 15, and
// one VT_I4 argument adds 6, making 21. The attached file is not in the body; sendAll passes it
// beside the bytes.
bool encodeRequest(const Request& request, QByteArray& body) {
    body.clear();
    QDataStream out(&body, QIODevice::WriteOnly);
    out.setVersion(streamVersion);
    out << static_cast<quint8>(request.kind) << static_cast<qint32>(request.objectId);
    if (request.kind != RequestKind::Invoke)
        return true;
    out << static_cast<qint32>(request.dispId) << static_cast<quint16>(request.invokeKind)
        << static_cast<quint32>(request.args.size());
    for (const Variant& arg : request.args)
        if (!writeValue(out, arg, false))
            return false;
    return out.status() == QDataStream::Ok;
}

bool decodeRequest(const QByteArray& body, Request& request) {
    QDataStream in(body);
    in.setVersion(streamVersion);
    quint8 kind = 0;
    qint32 objectId = 0;
    in >> kind >> objectId;
    request.kind = static_cast<RequestKind>(kind);
    request.objectId = objectId;
    // A reused Request must not keep old arguments: they may point into byRefTargets, which is
    // emptied next.
    request.args.clear();
    request.byRefTargets.clear();
    // The kind was cast from an unchecked byte, so this switch is also its validation.
    switch (request.kind) {
    case RequestKind::CreateApplication:
    case RequestKind::Release:
        return in.status() == QDataStream::Ok;
    case RequestKind::Invoke:
        break;
    default:
        return false;
    }
    qint32 dispId = 0;
    quint16 invokeKind = 0;
    quint32 count = 0;
    in >> dispId >> invokeKind >> count;
    // Word's widest member takes 16 arguments; anything far beyond is a broken peer.
    if (in.status() != QDataStream::Ok || count > 64)
        return false;
    request.dispId = dispId;
    request.invokeKind = invokeKind;
    request.args.resize(count);
    for (Variant& arg : request.args)
        if (!readValue(in, arg, &request.byRefTargets))
            return false;
    return true;
}

bool encodeReply(const Reply& reply, QByteArray& body) {
    body.clear();
    QDataStream out(&body, QIODevice::WriteOnly);
    out.setVersion(streamVersion);
    out << static_cast<qint32>(reply.hr) << reply.source << reply.description
        << static_cast<qint32>(reply.scode) << static_cast<qint32>(reply.objectId)
        << reply.takesNoOtherDocument;
    writeFailure(out, reply.failure);
    // Passing true refuses a by-reference result, matching decodeReply, which gives readValue
    // nowhere to keep a target.
    return writeValue(out, reply.value, true) && out.status() == QDataStream::Ok;
}

bool decodeReply(const QByteArray& body, Reply& reply) {
    QDataStream in(body);
    in.setVersion(streamVersion);
    qint32 hr = 0;
    qint32 scode = 0;
    qint32 objectId = 0;
    in >> hr >> reply.source >> reply.description >> scode >> objectId >>
        reply.takesNoOtherDocument;
    reply.hr = hr;
    reply.scode = scode;
    reply.objectId = objectId;
    // The header reads above are not checked separately: a failure there stays in the stream's
    // status, which readFailure tests.
    return readFailure(in, reply.failure) && readValue(in, reply.value, nullptr);
}

// The prefix counts the body alone, high byte first: a 21-byte body gives 00 00 00 15 in
// hexadecimal and a 25-byte frame.
QByteArray frame(const QByteArray& body) {
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian(static_cast<quint32>(body.size()), bytes.data());
    bytes.append(body);
    return bytes;
}

// Needs four readable bytes at prefix. The result is whatever the peer sent; receiveFrame compares
// it with maxFrameBytes before making room for the body.
std::uint32_t frameLength(const char* prefix) {
    return qFromBigEndian<quint32>(prefix);
}

} // namespace office::wire
