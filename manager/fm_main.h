#pragma once
// The administration program's main window: the menu frame, the logo and, at its creation,
// the receipt printer and the station's card reader, which it owns.

#include "manager/fm_FormMain.h"
#include "services/leitora_estacao.h"
#include "services/un_ConfigImpressora.h"

#include <memory>

class QLabel;
class TACSSMARTCARD;
class TParametros;

namespace qv::escpos {
class Impressora;
}

namespace qv::adm {

struct TDependenciasAdm {
    TAmbienteCadastro ambiente;  // its reader is the window's
    TFuncoes& funcoes;
    TParametros& parametros;
    qv::escpos::Impressora& impressora;
    // The reader of model "PUA310V0"; the PC/SC one unless given.
    TCriarLeitora criarLeitora;
};

class Tfrm_main : public Tfrm_FormMain {
    Q_OBJECT

public:
    explicit Tfrm_main(TDependenciasAdm dependencias, std::span<const TItemMenuAdm> menu = itensMenuAdm(),
                       QWidget* parent = nullptr);
    ~Tfrm_main() override;

    const TConfigImpressora& configImpressora() const { return FConfigImpressora; }
    TACSSMARTCARD* leitora() const { return m_leitora.get(); }

private:
    // A printer that cannot be set up is told; the reader's set-up follows either way.
    void configurarImpressoraRecibo();

    qv::escpos::Impressora& m_impressora;
    TConfigImpressora FConfigImpressora;
    std::unique_ptr<TACSSMARTCARD> m_leitora;
    QLabel* imgLogo;
};

}  // namespace qv::adm
