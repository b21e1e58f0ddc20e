#pragma once
// Parameters of a Gertec G2 terminal: the lane's action and the card layout per vehicle type.

#include "services/un_QVPEquipParams.h"

namespace qv {

class TQVPEquipParams_GertecBuscaPrecoG2 : public TQVPEquipParams {
public:
    void inicializar() override;

    // The terminal's address, which tells the lanes apart (NU_IPEQUIPAMENTO, trimmed; empty
    // when unset). Henry 8X rows carried over hold it under the same name.
    QString IPEquipamento();
    void setIPEquipamento(const QString& value);
    // 1 exit, 2 entry, anything else none.
    int Acao();
    void setAcao(int value);
    QString LayoutCartaoCarro();
    void setLayoutCartaoCarro(const QString& value);
    QString LayoutCartaoMoto();
    void setLayoutCartaoMoto(const QString& value);
    QString LayoutCartaoCaminhonete();
    void setLayoutCartaoCaminhonete(const QString& value);
};

}  // namespace qv
