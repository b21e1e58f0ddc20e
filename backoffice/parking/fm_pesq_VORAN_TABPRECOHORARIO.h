#pragma once
// Search of the price tables' hour bands. It has no screen of its own: it runs under the
// screen code and the search right of the window that opens it.

#include "backoffice/framework/fm_FormBasicoPesquisa.h"

class Tfrm_pesq_VORAN_TABPRECOHORARIO : public Tfrm_FormBasicoPesquisa {
public:
    // `segNomeTela` and `segFuncao`: the caller's screen code and the right tested on show.
    Tfrm_pesq_VORAN_TABPRECOHORARIO(TAmbienteCadastro& ambiente, const QString& segNomeTela, const QString& segFuncao,
                                    QWidget* parent = nullptr);
};

namespace fm_pesq_VORAN_TABPRECOHORARIO {
// The chosen band's HANDLE25; empty when none.
QString pesquisar(TAmbienteCadastro& ambiente, const QString& segNomeTela, const QString& segFuncao);
}
