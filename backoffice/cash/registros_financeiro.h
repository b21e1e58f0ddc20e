#pragma once
// The registrations of cash entries, their apportionments and the plan of accounts, and the
// entry search: their descriptions and the record engines' rules (an entry that is linked or
// of a closed register is never changed; an entry's total follows its active apportionments
// in the same transaction; apportionments only on non-root accounts, above zero).

#include "backoffice/framework/cadastro_pesquisa.h"
#include "backoffice/framework/cadastro_registro.h"
#include "services/un_LancamentoCaixa.h"

#include <QDateTime>

#include <cstdint>

const TDescricaoCadastro& descricaoLancamento();
const TDescricaoCadastro& descricaoRateio();
const TDescricaoCadastro& descricaoPlanoConta();
const TDescricaoPesquisa& pesquisaLancamento();

// The entry search between two times, each used only when given; newest first.
TConsultaPesquisa montarPesquisaLancamento(const QDateTime& inicio, const QDateTime& fim);

namespace DepLancamento {
inline const QString kRateios = QStringLiteral("RATEIOS");
inline const QString kBaixas = QStringLiteral("BAIXAS");
}  // namespace DepLancamento

class TRegistroLancamento : public TRegistroCadastro {
public:
    static constexpr std::int64_t kPendente = 101;

    explicit TRegistroLancamento(TAmbienteCadastro& ambiente);

    // The operator register a new entry goes into.
    void setCaixaOperador(std::int64_t codCaixa) { FCaixaOperador = codCaixa; }
    // Shows why the loaded entry may not be edited (alterar) or deleted; true when it may.
    bool liberado(bool paraExcluir);
    bool pendente() const;

protected:
    void novoRegistro() override;
    bool validarDados() override;
    void antesGravar() override;
    bool podeExcluir() override;

private:
    bool liberadoAoGravar(TLancamentoCaixa::Acao acao);

    std::int64_t FCaixaOperador = 0;
};

class TRegistroRateio : public TRegistroCadastro {
public:
    explicit TRegistroRateio(TAmbienteCadastro& ambiente);

    void setMovto(std::int64_t codMovto) { FMovto = codMovto; }
    std::int64_t movto() const { return FMovto; }

protected:
    void novoRegistro() override;
    void depoisAbrirDataSet() override;
    bool validarDados() override;
    bool depoisGravar() override;
    bool podeExcluir() override;
    void depoisExcluir() override;

private:
    std::int64_t FMovto = 0;
};

class TRegistroPlanoConta : public TRegistroCadastro {
public:
    explicit TRegistroPlanoConta(TAmbienteCadastro& ambiente);

    void setContaPai(std::int64_t codPai) { FContaPai = codPai; }

protected:
    bool validarDados() override;
    bool podeExcluir() override;

private:
    std::int64_t FContaPai = 0;
};
