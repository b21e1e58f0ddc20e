#include "schema/un_up_1_2_2_0.h"

#include "core/un_dbfuncoesFIB.h"
#include "platform/error/error_text.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "schema/un_up_comum.h"

#include <QFile>

using namespace Qt::StringLiterals;

std::vector<TMunicipio> municipiosPR()
{
    std::vector<TMunicipio> municipios;
    QFile arquivo(u":/schema/municipios-pr.tsv"_s);
    if (!arquivo.open(QIODevice::ReadOnly)) return municipios;
    const QStringList linhas = QString::fromUtf8(arquivo.readAll()).split(u'\n', Qt::SkipEmptyParts);
    for (const QString& linha : linhas) {
        const QStringList campos = linha.trimmed().split(u'\t');
        bool numero = false;
        const int codigo = campos.value(0).toInt(&numero);
        if (campos.size() != 2 || !numero) continue;  // the header line
        municipios.push_back({codigo, campos[1]});
    }
    return municipios;
}

namespace {

// The key that the state "PR" received under this installation's prefix; null when the
// database has no such state.
qv::fb::Value chaveParana(const TUpComandos& sql)
{
    const auto uf = sql.db().getNovoDataSetSelectAberto(
        u"select first 1 HANDLE25 from UF where NM_SIGLA_UF = 'PR' order by HANDLE25"_s, true);
    if (!uf || uf->isEmpty()) {
        sql.log(u"Estado PR não encontrado: cidades incluídas sem estado"_s);
        return {};
    }
    return uf->fieldByName(u"HANDLE25"_s).asString().trimmed();
}

// Every city with the key it draws, in one transaction through one prepared statement
// each: all of them go in, or none and no key is drawn either.
bool inserirCidadesDeUmaVez(const TUpComandos& sql, const std::vector<TMunicipio>& municipios, const qv::fb::Value& uf)
{
    try {
        const std::unique_ptr<qv::fb::Transaction> transacao = sql.db().getNovaTransaction();
        // As each draw of the database helper: a counter changed meanwhile is a conflict.
        transacao->setOptions({qv::fb::TransactionOptions::Isolation::Snapshot, true, 3, false});
        transacao->start();
        qv::fb::Statement chave(*transacao, u"SELECT R_ID FROM getgenerator(:CD_IDENTIFICADOR, :NM_TABELA )"_s);
        qv::fb::Statement cidade(*transacao, u"insert into CIDADE (HANDLE25, NM_CIDADE, CD_UF, CD_IBGE, FL_STATUS)"
                                             " values (:HANDLE25, :NM_CIDADE, :CD_UF, :CD_IBGE, :FL_STATUS)"_s);
        const QString prefixo = sql.ctx().idGenerator();
        for (const TMunicipio& municipio : municipios) {
            chave.setParams({{u"CD_IDENTIFICADOR"_s, prefixo}, {u"NM_TABELA"_s, u"CIDADE"_s}});
            chave.execute();
            if (chave.eof() || chave.field(0).isNull() || chave.field(0).asInt64() <= 0) return false;
            const QString numero = QString::number(chave.field(0).asInt64()).rightJustified(10, u'0');
            chave.close();
            cidade.setParams({{u"HANDLE25"_s, prefixo + numero},
                              {u"NM_CIDADE"_s, municipio.nome},
                              {u"CD_UF"_s, uf},
                              {u"CD_IBGE"_s, municipio.codigoIBGE},
                              {u"FL_STATUS"_s, 0}});
            cidade.execute();
        }
        transacao->commit();
        return true;
    } catch (const std::exception&) {
        return false;  // rolled back: the cities go in one by one, each refusal logged
    }
}

void inserirCidades(const TUpComandos& sql)
{
    const std::vector<TMunicipio> municipios = municipiosPR();
    if (municipios.empty()) sql.log(u"Lista de municípios não encontrada no programa"_s);
    const qv::fb::Value uf = chaveParana(sql);
    if (!municipios.empty() && inserirCidadesDeUmaVez(sql, municipios, uf)) return;
    for (const TMunicipio& municipio : municipios) {
        QString chave;
        try {
            chave = sql.db().getGenerator(u"CIDADE"_s);
        } catch (const std::exception& e) {
            sql.log(qv::errorText(e));
        }
        if (chave.isEmpty()) continue;
        sql.inserir(u"CIDADE"_s, {{u"HANDLE25"_s, chave},
                                  {u"NM_CIDADE"_s, municipio.nome},
                                  {u"CD_UF"_s, uf},
                                  {u"CD_IBGE"_s, municipio.codigoIBGE},
                                  {u"FL_STATUS"_s, 0}});
    }
}

// Each old contract's start date goes to its credentialed person, valid for a month from
// today. Row by row: an error stops the step, which then runs again at the next start.
bool datarCredenciais(const TUpComandos& sql)
{
    const auto contratos = sql.db().getNovoDataSetSelectAberto(
        u"select c.DT_INICIO, vc.ACS_CREDENCIADO_ID from CONTRATO c "
        "join VORAN_CONTRATO vc on vc.FK_CONTRATO = c.HANDLE25 "
        "where vc.ACS_CREDENCIADO_ID is not null"_s,
        true);
    if (!contratos) return true;
    const QDate validade = sql.db().getDataServidor().addMonths(1);
    for (contratos->first(); !contratos->eof(); contratos->next()) {
        const bool gravou = sql.executar(
            u"update ACS_CREDENCIADO set DT_INICIO = :INICIO, DT_VALIDADE = :VALIDADE where ID = :ID"_s,
            {{u"INICIO"_s, contratos->fieldByName(u"DT_INICIO"_s).asDate()},
             {u"VALIDADE"_s, validade},
             {u"ID"_s, contratos->fieldByName(u"ACS_CREDENCIADO_ID"_s)}});
        if (!gravou) return false;
    }
    return true;
}

}  // namespace

bool TUp_1_2_2_0::execute()
{
    return guarded(u"1.2.2.0"_s, [&] {
        const TUpComandos sql(ctx());
        sql.adicionarObrigatorio(u"CIDADE"_s, {u"CD_IBGE"_s, ftInteger});
        inserirCidades(sql);
        sql.adicionarCampos(u"VORAN_MOVTO"_s, {{u"DE_ENDERECO"_s, ftString, 100},
                                               {u"NU_ENDERECO"_s, ftString, 10},
                                               {u"DE_COMPLEMENTO"_s, ftString, 100},
                                               {u"NM_BAIRRO"_s, ftString, 100},
                                               {u"FK_CIDADE"_s, ftString, 25},
                                               {u"FK_UF"_s, ftString, 25},
                                               {u"NU_CEP"_s, ftString, 10}});
        sql.adicionarCampos(u"ACS_CREDENCIADO"_s, {{u"DT_INICIO"_s, ftDate}, {u"DT_VALIDADE"_s, ftDate}});
        return datarCredenciais(sql);
    });
}
