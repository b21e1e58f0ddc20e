/*
 * Passes each call to the PC/SC service and converts between its C buffers and the program's own
 * types. Return codes go back unchanged, leaving callers to decide what counts as a failure. A
 * context comes first, then a connection made under it, and then transmit with the protocol that
 * connect negotiated.
 */
#include "platform/card/pcsc_api.h"

#include <array>

namespace qv::card {

LONG SystemPcsc::establishContext(SCARDCONTEXT& context)
{
    return SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &context);
}

LONG SystemPcsc::releaseContext(SCARDCONTEXT context)
{
    return SCardReleaseContext(context);
}

LONG SystemPcsc::listReaders(SCARDCONTEXT context, std::vector<std::string>& readers)
{
    readers.clear();
    DWORD size = 0;
    // The first call, with no buffer, only asks for the length; the second fills a buffer of that
    // size.
    LONG rc = SCardListReaders(context, nullptr, nullptr, &size);
    if (rc != SCARD_S_SUCCESS)
        return rc;
    std::string buffer(size, '\0');
    rc = SCardListReaders(context, nullptr, buffer.data(), &size);
    if (rc != SCARD_S_SUCCESS)
        return rc;
    // A run of NUL-ended names closed by an empty one.
    for (std::size_t at = 0; at < buffer.size() && buffer[at] != '\0';) {
        // For the six characters A, NUL, B, C, NUL, NUL, the names start at 0 and 2, and the empty
        // one at 5 ends the loop.
        const std::string name(buffer.c_str() + at);
        at += name.size() + 1;
        readers.push_back(name);
    }
    return SCARD_S_SUCCESS;
}

LONG SystemPcsc::getStatusChange(SCARDCONTEXT context, DWORD timeoutMs, std::vector<ReaderState>& states)
{
    // The native entries borrow the name pointers from states, so that vector must stay unchanged
    // until the blocking call returns.
    std::vector<SCARD_READERSTATE> native(states.size());
    for (std::size_t i = 0; i < states.size(); ++i) {
        native[i].szReader = states[i].reader.c_str();
        native[i].dwCurrentState = states[i].currentState;
    }
    const LONG rc = SCardGetStatusChange(context, timeoutMs, native.data(), static_cast<DWORD>(native.size()));
    // Events are copied back whatever the return code, so callers must look at the code before
    // using them.
    for (std::size_t i = 0; i < states.size(); ++i)
        states[i].eventState = native[i].dwEventState;
    return rc;
}

LONG SystemPcsc::cancel(SCARDCONTEXT context)
{
    return SCardCancel(context);
}

LONG SystemPcsc::connect(SCARDCONTEXT context, const std::string& reader, SCARDHANDLE& card, DWORD& protocol)
{
    // Shared mode lets other programs use the card at the same time. Either protocol is accepted,
    // and the one chosen comes back in the last argument.
    return SCardConnect(context, reader.c_str(), SCARD_SHARE_SHARED, SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1, &card,
                        &protocol);
}

LONG SystemPcsc::disconnect(SCARDHANDLE card, DWORD disposition)
{
    return SCardDisconnect(card, disposition);
}

LONG SystemPcsc::transmit(SCARDHANDLE card, DWORD protocol, const QByteArray& command, QByteArray& response)
{
    std::array<BYTE, MAX_BUFFER_SIZE> buffer{};
    // Goes in as the buffer's capacity and comes back as the number of bytes received.
    DWORD length = buffer.size();
    const SCARD_IO_REQUEST* pci = protocol == SCARD_PROTOCOL_T1 ? SCARD_PCI_T1 : SCARD_PCI_T0;
    const LONG rc = SCardTransmit(card, pci, reinterpret_cast<const BYTE*>(command.constData()),
                                  static_cast<DWORD>(command.size()), nullptr, buffer.data(), &length);
    // Success means only that the exchange took place; the card's own verdict is in the last two
    // bytes of the response. A failed exchange leaves the response empty, so no earlier answer
    // remains in it.
    response = rc == SCARD_S_SUCCESS
                   ? QByteArray(reinterpret_cast<const char*>(buffer.data()), static_cast<qsizetype>(length))
                   : QByteArray();
    return rc;
}

}  // namespace qv::card
