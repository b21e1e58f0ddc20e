#pragma once
// A billing database with a monthly-fee product and contracts of a customer, each with its
// active credentialed person of a chosen form of control.

#include "tests/services/billing_fixture.h"

#include <QDate>
#include <QStringList>

namespace qv::test {

class ContratoTest : public BillingTest {
protected:
    ContratoTest() { produto = novoProduto(QStringLiteral("MENSALIDADE")); }

    // A contract with its active credentialed person of that form of control.
    std::int64_t novoContrato(int forma, const QDate& inicio, int diaVenc, std::int64_t centavos)
    {
        return novoContratoComCredenciado(produto, forma, inicio, diaVenc, Currency::fromCents(centavos), 0);
    }

    std::int64_t credenciado(std::int64_t contrato)
    {
        return valor(QStringLiteral("select ID from ACS_CREDENCIADO where FAT_CONTRATO_ID = :C"),
                     {{QStringLiteral("C"), contrato}})
            .asInt64();
    }

    std::int64_t produto = 0;
};

}  // namespace qv::test
