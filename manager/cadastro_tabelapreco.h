#pragma once
// Price tables and their hour bands: the descriptions of both registrations and the record
// engines. A new table is saved with its billing product and its tolerance band in the one
// transaction of the save; an agreement table needs a number of its own; a band is checked
// against the table's other active bands; the tolerance band cannot be deleted.

#include "backoffice/framework/cadastro_registro.h"
#include "backoffice/framework/cadastro_tipos.h"

#include <QString>

namespace qv::adm {

inline const QString kTelaTabelaPreco = QStringLiteral("FRM_CAD_VORAN_TABPRECO");
inline const QString kFaixasDaTabela = QStringLiteral("FAIXAS");
inline const QString kMsgNumeroConvenio = QStringLiteral("Informe o número do convênio (1 ou maior).");
inline const QString kMsgFaixaSemTabela = QStringLiteral(
    "É necessário selecionar uma \"Tabela de Preço\" para inserir uma nova faixa de horário");
inline const QString kMsgValorFaixa = QStringLiteral("Informe o valor da faixa (0,00 quando não for cobrada).");
inline const QString kMsgContaFaixa =
    QStringLiteral("Informe a conta destino da faixa: o valor recebido é lançado nessa conta do plano de contas.");
inline const QString kMsgExcluirTolerancia = QStringLiteral(
    "Faixa de horário de tolerância não pode ser excluida.\r"
    "Para não usar tolerância defina o horáio fim co o valor igual a zero.");

const TDescricaoCadastro& descricaoCadastroTabelaPreco();
const TDescricaoPesquisa& descricaoPesquisaTabelaPreco();
const TDescricaoCadastro& descricaoCadastroFaixaHorario();

class TRegistroTabelaPreco : public TRegistroCadastro {
public:
    explicit TRegistroTabelaPreco(TAmbienteCadastro& ambiente);

protected:
    void novoRegistro() override;
    // An agreement table: number 1 or above, no other active agreement table's.
    bool validarDados() override;
    // A new table: its product first, which the row refers to.
    void antesGravar() override;
    // A new table: its tolerance band.
    bool depoisGravar() override;
    // The product's name is the table's description.
    QString rotuloDaColuna(const QString& tabela, const QString& coluna) const override;

private:
    bool FTabelaNova = false;  // the save under way inserts the table
};

class TRegistroFaixaHorario : public TRegistroCadastro {
public:
    explicit TRegistroFaixaHorario(TAmbienteCadastro& ambiente);

    // The table a new band belongs to; blank refuses Novo with a warning.
    void setCodCategoria(const QString& tabela) { FCodCategoria = tabela; }
    bool novaFaixa();
    // The tolerance band is refused with a warning; another is marked inactive.
    bool excluirFaixa(const QString& faixa);
    // The loaded band is the table's tolerance band: only its end may change.
    bool ehTolerancia() const;
    // The loaded band names the account its amounts are booked to.
    bool temConta() const;

protected:
    void novoRegistro() override;
    // Refuses a band without value or account, a negative value, an end not after the start
    // (the tolerance band aside) and an overlap with another active band; asks before
    // accepting a gap.
    bool validarDados() override;

private:
    QString FCodCategoria;
};

}  // namespace qv::adm
