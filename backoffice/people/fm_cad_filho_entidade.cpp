/*
 * Base of the dialogs for a person's rows: it picks the record's kind at construction and sets the
 * owning person before a new row is shown.
 */
#include "backoffice/people/fm_cad_filho_entidade.h"

Tfrm_cad_FilhoEntidade::Tfrm_cad_FilhoEntidade(TAmbienteCadastro& ambiente, TTipoForm prTipoForm,
                                               TRegistroFilhoEntidade::Tipo tipo, QWidget* parent)
    : Tfrm_CadastroSimples(ambiente, prTipoForm, std::make_unique<TRegistroFilhoEntidade>(ambiente, tipo), parent)
{
}

bool Tfrm_cad_FilhoEntidade::_Novo(const QString& prCodEntidade)
{
    // The owner goes in first, so the record already knows its person when NovoExibir starts the
    // new row.
    static_cast<TRegistroFilhoEntidade&>(registro()).setEntidade(prCodEntidade);
    return NovoExibir(true);
}
