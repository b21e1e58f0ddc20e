#include "core/un_conversao.h"
#include "platform/error/error_text.h"
#include "platform/escpos/erro.h"
#include "platform/fb/error.h"
#include "services/un_QVPEquipParams.h"
#include "tests/support/conversao_helpers.h"

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <stdexcept>

namespace {

using qv::test::q;

std::exception_ptr failureOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// Every failure the programs log reads the same through both forms of the one function.
TEST(TextoDeErro, CadaFalhaDaOTextoQueCarrega)
{
    struct Case {
        const char* name;
        std::function<void()> action;
        QString expected;
    };
    const Case cases[] = {
        {"database error keeps every line", [] { throw qv::fb::Error(q("violação de chave\nFK_X"), -530, {335544466}); },
         q("violação de chave\nFK_X")},
        {"conversion of a bad number", [] { qv::textToInteger(q("12a")); }, q("'12a' não é um valor inteiro válido")},
        {"equipment parameters refused", [] { qv::TQVPEquipParams().setParams(q("nm_param\tvl_param\r\nIP\t1\tx\r\n")); },
         q("Parâmetros do equipamento em formato inválido: a linha 2 tem 3 campo(s) e o cabeçalho tem 2.")},
        {"receipt printer", [] { throw qv::escpos::ErroImpressora(q("Impressora não encontrada (USB1).")); },
         q("Impressora não encontrada (USB1).")},
        {"plain exception in UTF-8", [] { throw std::runtime_error("conexão recusada"); }, q("conexão recusada")},
        {"not an exception at all", [] { throw 42; }, q("Erro desconhecido")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::exception_ptr failure = failureOf(c.action);
        ASSERT_TRUE(failure);
        const QString text = qv::errorText(failure);
        EXPECT_EQ(text, c.expected);
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            EXPECT_EQ(qv::errorText(e), text);
        } catch (...) {
        }
    }
    EXPECT_TRUE(qv::errorText(std::exception_ptr()).isEmpty());
}

}  // namespace
