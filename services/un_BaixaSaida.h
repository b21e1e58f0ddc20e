#pragma once
// The settlement of an exit at the terminal: in one transaction, the financial entry with its
// apportionment and one settlement row per payment, the billing movement with its item and
// link, the RPS number, the closed movement with its amounts and the agreement receivable;
// either all of it is written or none. The movement is locked and must still be open inside
// that transaction, so two terminals settling one ticket write it once.

#include "services/payment_grid.h"
#include "services/un_EntradaTerminal.h"
#include "services/voran_price.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class TACSSMARTCARD;
class TDBFuncoesFIB;
class TFuncoesAcesso;
class TFuncoesCaixa;
class TFuncoesFaturamento;
class TFuncoesFinanceiro;
class TParametros;
class TQVP_FuncoesVORAN;

namespace qv::terminal {

// Customer data of the service invoice, as the customer dialog confirmed it.
struct TDadosCliente {
    QString cpfCnpj;  // digits only: 11 for a CPF, 14 for a CNPJ; empty when not given
    QString nome;
    QString endereco;
    QString numero;
    QString complemento;
    QString bairro;
    QString codCidade;  // CIDADE.HANDLE25
    QString codUF;      // UF.HANDLE25
    QString cep;
};

// The digits of a typed CPF or CNPJ, whatever its punctuation, when they make a valid one
// (11 digits: CPF, 14: CNPJ, check digits matching); "" for a blank text; none otherwise.
std::optional<QString> cpfCnpjValido(const QString& texto);

struct TBaixa {
    QString handle25;
    QString placa;             // may have been changed in the customer dialog
    QString cartao;            // card or ticket code of the passage
    QDateTime dhSaida;
    QString codCategoria;      // the price table that was priced (before pricing)
    qv::VoranPrice preco;
    QString codCategConvenio;  // the agreement's table; empty without one
    QString descConvenio;
    QString codProduto;        // billing product of the price table or the agreement
    qv::PaymentGrid pagamentos;
    TDadosCliente cliente;
    QString codModelo;
    QString codCor;
    std::optional<TContratoVeiculo> contrato;
    QString codCaixa;          // the operator's register read when the exit page opened
    std::int64_t usuarioId = 0;
    // An exit typed by hand on the movement: written whatever FL_REGISTRA_SAIDA_BAIXA says, and
    // a stored exit time on a still open movement does not refuse it.
    bool saidaInformada = false;
    // The customer, model and colour stored on the movement stay as they are: the settlement
    // was not given them (the movement screen's).
    bool manterCliente = false;
};

enum class TSituacaoBaixa {
    Baixada,
    SemPagamento,        // the payments do not cover what the driver owes
    SemAnotacao,         // a tolerance exit without the required note
    CartaoCancelado,     // the operator gave up laying the card: nothing more to say
    CartaoAusente,       // the card left the reader before the settlement
    MovtoNaoLocalizado,  // settled or closed meanwhile, or gone
    CaixaFechado,        // the register is no longer open
    CaixaEmUso,          // another station held the register past the wait
    FaixaSemConta,       // the band the stay ended in has no account to apportion the amount to
};

struct TBaixaFeita {
    TSituacaoBaixa situacao = TSituacaoBaixa::Baixada;
    QString codFinMovto;   // empty when the driver paid nothing
    QString codFatMovto;
    int numRPS = 0;
    QString serieRPS;
    QString deTabelaPreco; // what the receipt calls the price table
    QString deFaixa;       // the band without an account
    QDateTime dhEntrada;
    std::optional<QDateTime> dhSaida;  // as stored: none until the patio registers the exit
    QString nuSmartCard;
    QString txObservacao;
    // The answer of the commit was lost and the settlement was found stored after reconnecting:
    // the window says so, and prints and opens as usual.
    bool gravadaAposQueda = false;

    // The message of a refusal; empty for a settlement and a cancelled card.
    QString mensagem() const;
};

class TBaixaSaida {
public:
    // OK on the card question (after waiting a second); false on Cancel.
    using TentarCartaoFn = std::function<bool()>;

    TBaixaSaida(TDBFuncoesFIB& db, const TParametros& parametros, TFuncoesFinanceiro& financeiro,
                TFuncoesFaturamento& faturamento, TFuncoesCaixa& caixa, TFuncoesAcesso& acesso,
                TQVP_FuncoesVORAN& voran);

    // Settles the exit. `leitor` is the card reader whose card must be the passage's (null when
    // cards are not checked; a passage without a card wants an empty reader and writes nothing
    // on it); the question runs before anything is locked or numbered.
    // A refusal writes nothing and says why; database and card write failures roll everything
    // back and are thrown (std::runtime_error, qv::fb::Error, qv::EAbortoSilencioso).
    TBaixaFeita baixar(const TBaixa& baixa, TACSSMARTCARD* leitor = nullptr, const TentarCartaoFn& tentarCartao = {});

    // Seconds the settlement waits for another terminal holding the movement or the register.
    static constexpr int kEsperaBloqueioSegundos = 10;

private:
    TDBFuncoesFIB& m_db;
    const TParametros& m_parametros;
    TFuncoesFinanceiro& m_financeiro;
    TFuncoesFaturamento& m_faturamento;
    TFuncoesCaixa& m_caixa;
    TFuncoesAcesso& m_acesso;
    TQVP_FuncoesVORAN& m_voran;
};

}  // namespace qv::terminal
