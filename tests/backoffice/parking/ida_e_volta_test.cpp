/*
 * Opens each parking registration window, and the person window one of them relies on, and saves
 * its record without changes through IdaEVolta, which receives the database, the environment and
 * the presenter. The cases sit in one array and run in the order written, one after another
 * against the same database.
 */
#include "backoffice/parking/fm_cad_ACSSMARTCARD.h"
#include "backoffice/parking/fm_cad_VORAN_BLOQUEIO.h"
#include "backoffice/parking/fm_cad_VORAN_CONTRATO.h"
#include "backoffice/parking/fm_cad_VORAN_CONTRATO_SMARTCARD.h"
#include "backoffice/parking/fm_cad_VORAN_CONTRATO_VEICULO.h"
#include "backoffice/people/fm_cad_entidade.h"
#include "tests/backoffice/ida_e_volta.h"

namespace {

using qv::test::CasoIdaEVolta;
using qv::test::IdaEVoltaTest;
using qv::test::caso;

TEST_F(IdaEVoltaTest, EveryParkingRegistrationKeepsEveryColumnWhenSavedUnchanged)
{
    // The second string of each pair is an SQL expression, not a plain value: the card number
    // carries its own quotes, which keep its leading zeros as text, and the others are subselects
    // in parentheses.
    const CasoIdaEVolta casos[] = {
        caso<Tfrm_cad_VORAN_BLOQUEIO>("bloqueio"),
        caso<Tfrm_cad_ACSSMARTCARD>("cartao", {{QStringLiteral("NU_SMARTCARD"), QStringLiteral("'0012345678'")}}),
        // The contract's holder, saved through its own window.
        caso<Tfrm_cad_entidade>("pessoa", {{QStringLiteral("ENTIDADETIPO.FK_TIPOENTIDADE"),
                                            QStringLiteral("(select first 1 HANDLE25 from TIPOENTIDADE)")}}),
        // The credentialed person is the contract's.
        caso<Tfrm_cad_VORAN_CONTRATO>("contrato", {{QStringLiteral("ACS_CREDENCIADO.PES_PESSOA_ID"),
                                                    QStringLiteral("(select max(ID) from ENTIDADE)")}}),
        caso<Tfrm_cad_VORAN_CONTRATO_VEICULO>("veiculo do contrato"),
        caso<Tfrm_cad_VORAN_CONTRATO_SMARTCARD>("cartao do contrato"),
    };
    qv::test::IdaEVolta idaEVolta(banco(), ambiente, *presenter);
    for (const CasoIdaEVolta& c : casos) idaEVolta.executar(c);
}

}  // namespace
