/*
 * Builds the one registry of parameter frames, linking each class name to a function that creates
 * that frame under the given parent.
 */
#include "manager/frames_equipamento.h"

#include "manager/fram_QVPEquip_params_GertecBuscaPrecoG2.h"
#include "manager/fram_QVPEquip_params_Henry8X.h"

namespace qv::adm {

const TRegistroFrames& registroFramesEquipamento()
{
    // Built on the first call and only read afterwards; a new frame needs its own registrar line
    // here.
    static const TRegistroFrames registro = [] {
        TRegistroFrames r;
        r.registrar(QStringLiteral("Tframe_QVPEquip_params_Henry8X"),
                    [](QWidget* pai) -> Tframe_QVPEquip_Params* { return new Tframe_QVPEquip_params_Henry8X(pai); });
        r.registrar(QStringLiteral("Tframe_QVPEquip_params_GertecBuscaPrecoG2"), [](QWidget* pai) -> Tframe_QVPEquip_Params* {
            return new Tframe_QVPEquip_params_GertecBuscaPrecoG2(pai);
        });
        return r;
    }();
    return registro;
}

}  // namespace qv::adm
