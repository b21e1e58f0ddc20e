#pragma once
// The parameter frames of the equipment registry, by their class name.

#include "manager/fram_qvp_equip_params.h"

namespace qv::adm {

// The frames of the administration program: Henry 8X and Gertec G2.
const TRegistroFrames& registroFramesEquipamento();

}  // namespace qv::adm
