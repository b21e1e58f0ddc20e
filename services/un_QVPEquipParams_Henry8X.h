#pragma once
// Parameters of a Henry 8X access controller: how to reach it, its working mode, its
// readers and dispenser, and the camera snapshot taken at entry.

#include "services/un_QVPEquipParams.h"

namespace qv {

class TQVPEquipParams_Henry8X : public TQVPEquipParams {
public:
    void inicializar() override;

    QString IPEquipamento();
    void setIPEquipamento(const QString& value);
    int Porta();
    void setPorta(int value);
    // 0 online, 1 offline, 2 on/off.
    int ModoTrabalho();
    void setModoTrabalho(int value);
    int TipoComunicacao();
    void setTipoComunicacao(int value);
    int NumLeitoraAcesso();
    void setNumLeitoraAcesso(int value);
    int NumLeitoraCredenciado();
    void setNumLeitoraCredenciado(int value);
    // 2 ticket with bar code, below 2 card.
    int TipoExpedidorAcesso();
    void setTipoExpedidorAcesso(int value);
    // Empty: no snapshot.
    QString URLSnapShotDLink();
    void setURLSnapShotDLink(const QString& value);
    // Minutes a validator's release lasts: always 10. The stored value is kept only so that
    // it travels with the text form; no read consults it.
    int TempoValidade() const;
    void setTempoValidade(int value);
};

}  // namespace qv
