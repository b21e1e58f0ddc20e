#pragma once
// The record engines of the monthly-customer contract window and its vehicle and card
// dialogs, and the contract search's statement.

#include "backoffice/framework/cadastro_pesquisa.h"
#include "backoffice/framework/cadastro_registro.h"
#include "services/un_ContratoVoran.h"
#include "services/un_FuncoesFaturamento.h"

#include <QString>

#include <cstdint>

class TFuncoesAcesso;

// The contract with its parking part and its credentialed person, saved together. A new
// period contract gets its first, pro-rata billing in the same transaction; a deleted one
// takes its credentials and card links with it.
class TRegistroContrato : public TRegistroCadastro {
public:
    static inline const QString kDiaVencInvalido = QStringLiteral("O dia de vencimento deve estar entre 1 e 31.");
    static inline const QString kAcessosInvalido = QStringLiteral("O campo \"Acessos\" deve ser pelo menos 1.");

    explicit TRegistroContrato(TAmbienteCadastro& ambiente);

    std::int64_t codContrato() const;
    // The credentialed person's ID; 0 when there is none.
    std::int64_t codCredenciado() const;
    // Its form of control (ACS_FCA_ID); 0 when none is chosen.
    int formaControle() const;

protected:
    void novoRegistro() override;
    bool validarDados() override;
    void antesGravar() override;
    bool depoisGravar() override;
    void depoisGravarDependentes() override;
    void depoisExcluir() override;

private:
    bool FNovo = false;  // the save under way inserts the contract
};

// A vehicle of a contract.
class TRegistroContratoVeiculo : public TRegistroCadastro {
public:
    explicit TRegistroContratoVeiculo(TAmbienteCadastro& ambiente);
    void setContrato(std::int64_t codContrato) { FCodContrato = codContrato; }

protected:
    void novoRegistro() override;
    bool validarDados() override;

private:
    std::int64_t FCodContrato = 0;
};

// A card of a contract: saving links the card to the credentialed person, deleting
// inactivates the link, each in the dialog's one transaction.
class TRegistroContratoCartao : public TRegistroCadastro {
public:
    explicit TRegistroContratoCartao(TAmbienteCadastro& ambiente);
    void setContrato(std::int64_t codContrato) { FCodContrato = codContrato; }
    void setCredenciado(std::int64_t idCredenciado) { FIDCredenciado = idCredenciado; }

    // Checks a typed or read number and keeps it for the save; a refusal is told.
    bool definirNumero(const QString& numero);
    // Keeps the number the field holds, to be checked by the save.
    void lembrarNumero(const QString& numero) { FNumero = numero.trimmed(); }
    const QString& numero() const { return FNumero; }

protected:
    void novoRegistro() override;
    bool validarDados() override;
    void antesGravar() override;
    void depoisExcluir() override;

private:
    TFuncoesAcesso& acesso() const;

    std::int64_t FCodContrato = 0;
    std::int64_t FIDCredenciado = 0;
    QString FNumero;
    std::int64_t FCodCartao = 0;
};

// The contract search: key 0 "Todos" to 7 "Cartão" and the value, always a parameter, of at
// most kTamanhoValor characters.
struct TFiltroContrato {
    static constexpr int kTamanhoValor = 100;
    enum Chave { Todos = 0, NomeCliente, NomeCondutor, CpfCnpj, Telefone, Bairro, Placa, Cartao };
    Chave chave = NomeCliente;
    QString valor;
};
TConsultaPesquisa montarPesquisaContrato(const TFiltroContrato& filtro);

// The contract operations for the user logged into the screens' environment, with the
// billing functions they work with. Throws std::runtime_error when the environment has no
// financial or access functions.
struct TOperacoesContratoTela {
    explicit TOperacoesContratoTela(TAmbienteCadastro& ambiente);
    TFuncoesFaturamento faturamento;
    qv::contrato::TOperacoesContrato operacoes;
};
