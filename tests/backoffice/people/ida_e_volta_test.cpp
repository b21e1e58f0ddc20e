/*
 * Runs a load-and-save round trip through the people dialogs on the test database, one case per
 * dialog, to show that saving without edits changes no column. A case names its form class and may
 * add column values to start from.
 */
#include "backoffice/people/fm_cad_CONTATOENTIDADE.h"
#include "backoffice/people/fm_cad_EMAILENTIDADE.h"
#include "backoffice/people/fm_cad_HISTORICOENTIDADE.h"
#include "backoffice/people/fm_cad_TELEFONEENTIDADE.h"
#include "backoffice/people/fm_cad_endereco_entidade.h"
#include "backoffice/people/fm_cad_entidade.h"
#include "tests/backoffice/ida_e_volta.h"

namespace {

using qv::test::CasoIdaEVolta;
using qv::test::IdaEVoltaTest;
using qv::test::caso;

TEST_F(IdaEVoltaTest, EveryPeopleRegistrationKeepsEveryColumnWhenSavedUnchanged)
{
    // The added values are SQL expressions: a literal carries its own quotes, and a foreign key
    // can be a subselect that picks an existing row.
    const CasoIdaEVolta casos[] = {
        caso<Tfrm_cad_entidade>("pessoa", {{QStringLiteral("ENTIDADETIPO.FK_TIPOENTIDADE"),
                                            QStringLiteral("(select first 1 HANDLE25 from TIPOENTIDADE)")}}),
        caso<Tfrm_cad_endereco_entidade>("endereco"),
        caso<Tfrm_cad_EMAILENTIDADE>("email", {{QStringLiteral("DE_EMAIL"), QStringLiteral("'a@b.com'")}}),
        caso<Tfrm_cad_TELEFONEENTIDADE>("telefone"),
        caso<Tfrm_cad_CONTATOENTIDADE>("contato"),
        caso<Tfrm_cad_HISTORICOENTIDADE>("historico"),
    };
    qv::test::IdaEVolta idaEVolta(banco(), ambiente, *presenter);
    for (const CasoIdaEVolta& c : casos) idaEVolta.executar(c);
}

}  // namespace
