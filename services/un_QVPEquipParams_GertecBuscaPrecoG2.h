#pragma once
// Parameters of a Gertec G2 terminal: the lane's action and the card layout per vehicle type.

#include "services/un_QVPEquipParams.h"

namespace qv {

class TQVPEquipParams_GertecBuscaPrecoG2 : public TQVPEquipParams {
public:
    void inicializar() override;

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
