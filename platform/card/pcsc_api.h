#pragma once
// The handful of PC/SC calls the card reader needs, behind an interface so that tests can
// script the reader service: what each call is given and what it answers. SystemPcsc is the
// pcsc-lite one. Results are PC/SC return codes (SCARD_S_SUCCESS, SCARD_E_...).

#include <winscard.h>

#include <QByteArray>

#include <string>
#include <vector>

namespace qv::card {

// One reader watched by getStatusChange: the state the caller knows and the one reported.
struct ReaderState {
    std::string reader;
    DWORD currentState = SCARD_STATE_UNAWARE;
    DWORD eventState = 0;
};

class PcscApi {
public:
    virtual ~PcscApi() = default;

    virtual LONG establishContext(SCARDCONTEXT& context) = 0;
    virtual LONG releaseContext(SCARDCONTEXT context) = 0;
    virtual LONG listReaders(SCARDCONTEXT context, std::vector<std::string>& readers) = 0;
    // Blocks until a reader's state differs from its currentState, the timeout passes or
    // cancel is called on the context from another thread.
    virtual LONG getStatusChange(SCARDCONTEXT context, DWORD timeoutMs, std::vector<ReaderState>& states) = 0;
    virtual LONG cancel(SCARDCONTEXT context) = 0;
    virtual LONG connect(SCARDCONTEXT context, const std::string& reader, SCARDHANDLE& card, DWORD& protocol) = 0;
    virtual LONG disconnect(SCARDHANDLE card, DWORD disposition) = 0;
    virtual LONG transmit(SCARDHANDLE card, DWORD protocol, const QByteArray& command, QByteArray& response) = 0;
};

// The pcsc-lite reader service of this machine (pcscd).
class SystemPcsc final : public PcscApi {
public:
    LONG establishContext(SCARDCONTEXT& context) override;
    LONG releaseContext(SCARDCONTEXT context) override;
    LONG listReaders(SCARDCONTEXT context, std::vector<std::string>& readers) override;
    LONG getStatusChange(SCARDCONTEXT context, DWORD timeoutMs, std::vector<ReaderState>& states) override;
    LONG cancel(SCARDCONTEXT context) override;
    LONG connect(SCARDCONTEXT context, const std::string& reader, SCARDHANDLE& card, DWORD& protocol) override;
    LONG disconnect(SCARDHANDLE card, DWORD disposition) override;
    LONG transmit(SCARDHANDLE card, DWORD protocol, const QByteArray& command, QByteArray& response) override;
};

}  // namespace qv::card
