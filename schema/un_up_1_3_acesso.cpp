#include "schema/un_up_1_3_acesso.h"

#include "core/un_dbfuncoesFIB.h"
#include "platform/fb/error.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "schema/un_up_comum.h"

#include <limits>
#include <map>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

using Params = TZTK_Conn::Params;

// Situations of GEN_SITUACAO that these sub-steps write.
constexpr int kAtivo = 1;
constexpr int kExcluido = 2;

// The statements of these sub-steps. Those of the database helper log a refusal; those of
// the connection swallow it, as each sub-step says.
class TPassos {
public:
    explicit TPassos(TSchemaContext& ctx) : FSql(ctx), FCtx(ctx) {}

    const TUpComandos& sql() const { return FSql; }
    TDBFuncoesFIB& db() const { return FSql.db(); }
    TZTK_Conn& conn() const { return FCtx.conn; }
    TSchemaContext& ctx() const { return FCtx; }

    // Connection: a nullable column, a table keyed by ID, a foreign key, a statement.
    void campo(const QString& tabela, const QString& nome, TFieldType tipo, int tamanho = 0) const
    {
        conn().addField(tabela, nome, tipo, tamanho, false);
    }
    void tabela(const QString& nome, std::initializer_list<TUpCampo> campos) const
    {
        conn().addTable(nome);
        for (const TUpCampo& c : campos) conn().addField(nome, c.nome, c.tipo, c.tamanho, c.obrigatorio);
    }
    void chave(const QString& nome, const QString& tabela, const QString& campo, const QString& tabelaRef,
               const QString& campoRef = u"ID"_s) const
    {
        conn().addForeignKey(nome, tabela, campo, tabelaRef, campoRef);
    }
    void exec(const QString& sql) const { conn().ExecSQL(sql); }
    // A statement with parameters whose refusal is swallowed like the connection's.
    void execSilencioso(const QString& sql, const Params& params) const
    {
        db().executar(sql, params, {});
    }

    // Database helper (logged).
    void exigir(const QString& tabela, const QString& campo) const { db().setFieldNotNull(tabela, campo); }
    void apagarCampo(const QString& tabela, const QString& campo) const { db().dropField(tabela, campo); }

    // Fills a column added nullable and makes it NOT NULL (logged).
    void preencherEExigir(const QString& tabela, const QString& campo, const QString& valorSQL) const
    {
        exec(u"update "_s + tabela + u" set "_s + campo + u" = "_s + valorSQL + u" where "_s + campo + u" is null"_s);
        exigir(tabela, campo);
    }

    // A situation column added nullable, filled with "ATIVO" where null, its key, and NOT NULL.
    void situacao(const QString& tabela, const QString& nomeChave) const
    {
        campo(tabela, u"GEN_SITUACAO_ID"_s, ftLargeint);
        chave(nomeChave, tabela, u"GEN_SITUACAO_ID"_s, u"GEN_SITUACAO"_s);
        preencherEExigir(tabela, u"GEN_SITUACAO_ID"_s, QString::number(kAtivo));
    }

    void modelo(int id, const QString& descricao, int fabricante, const QString& params,
                const std::optional<QString>& classe = std::nullopt) const
    {
        Params valores{{u"ID"_s, id},
                       {u"DE_EQUIPMODELO"_s, descricao},
                       {u"TX_PARAMS"_s, params},
                       {u"ACS_EQUIPFABRIC_ID"_s, fabricante},
                       {u"GEN_SITUACAO_ID"_s, kAtivo}};
        QString sql = u"insert into ACS_EQUIPMODELO (ID, DE_EQUIPMODELO, TX_PARAMS, ACS_EQUIPFABRIC_ID, GEN_SITUACAO_ID"_s;
        QString valoresSql = u") values (:ID, :DE_EQUIPMODELO, :TX_PARAMS, :ACS_EQUIPFABRIC_ID, :GEN_SITUACAO_ID"_s;
        if (classe) {
            sql += u", NM_CLASS"_s;
            valoresSql += u", :NM_CLASS"_s;
            valores.emplace_back(u"NM_CLASS"_s, *classe);
        }
        execSilencioso(sql + valoresSql + u")"_s, valores);
    }

    // Fixed rows keyed by ID with a description and the "ATIVO" situation.
    void linhasFixas(const QString& tabela, const QString& coluna, std::initializer_list<std::pair<int, const char*>> linhas,
                     const Params& outras = {}) const
    {
        for (const auto& [id, descricao] : linhas) {
            Params valores{{u"ID"_s, id}, {coluna, QString::fromUtf8(descricao)}, {u"GEN_SITUACAO_ID"_s, kAtivo}};
            valores.insert(valores.end(), outras.begin(), outras.end());
            FSql.inserir(tabela, valores);
        }
    }

    // Like linhasFixas, but through the connection's dataset: each row appended only when
    // missing, posted and committed by itself. Throws when the table cannot be opened.
    void garantirLinhas(const QString& tabela, const QString& coluna,
                        std::initializer_list<std::pair<int, const char*>> linhas) const
    {
        const std::unique_ptr<qv::fb::DataSet> dados = conn().getDataSet(tabela);
        for (const auto& [id, descricao] : linhas) {
            if (dados->locate(u"ID"_s, id)) continue;
            dados->append();
            dados->setFieldValue(u"ID"_s, id);
            dados->setFieldValue(coluna, QString::fromUtf8(descricao));
            dados->setFieldValue(u"GEN_SITUACAO_ID"_s, kAtivo);
            dados->post();
        }
    }

    // Pairs (person, billing contract) read by `select`, the person's contract set per
    // pair; a person with several contracts ends with the last pair read. A read that
    // cannot be opened finds no pairs.
    void contratoDosCredenciados(const QString& select) const
    {
        const auto pares = db().getNovoDataSetSelectAberto(select, true);
        if (!pares) return;
        for (pares->first(); !pares->eof(); pares->next()) {
            execSilencioso(u"update ACS_CREDENCIADO set FAT_CONTRATO_ID = :CONTRATO where ID = :PESSOA"_s,
                           {{u"CONTRATO"_s, pares->field(1)}, {u"PESSOA"_s, pares->field(0)}});
        }
    }

private:
    TUpComandos FSql;
    TSchemaContext& FCtx;
};

// The persons whose cards belong to a billing contract, narrowed by `condicao` on it (f).
QString credenciadosPorCartao(const QString& condicao)
{
    return u"select cs.ACS_CREDENCIADO_ID from FAT_CONTRATO f "
           "join VORAN_CONTRATO_SMARTCARD vcs on vcs.FAT_CONTRATO_ID = f.ID "
           "join ACS_CRED_SMARTCARD cs on cs.ID = vcs.ACS_CRED_SMARTCARD_ID where "_s
           + condicao;
}

bool leitorAcesso(const TPassos& p)
{
    p.campo(u"ACS_EQUIPAMENTO"_s, u"NU_TIPOLEITORACESSO"_s, ftInteger);
    p.preencherEExigir(u"ACS_EQUIPAMENTO"_s, u"NU_TIPOLEITORACESSO"_s, u"0"_s);
    return true;
}

bool depuracaoEquipamento(const TPassos& p)
{
    p.campo(u"ACS_EQUIPAMENTO"_s, u"FL_DEBUG"_s, ftSmallint);
    // Existing equipment starts with its debug flag set.
    p.preencherEExigir(u"ACS_EQUIPAMENTO"_s, u"FL_DEBUG"_s, u"1"_s);
    return true;
}

bool situacaoModelos(const TPassos& p)
{
    p.campo(u"ACS_EQUIPMODELO"_s, u"GEN_SITUACAO_ID"_s, ftLargeint);
    p.campo(u"ACS_EQUIPMODELO"_s, u"ACS_EQUIPFABRIC_ID"_s, ftLargeint);
    p.exec(u"update ACS_EQUIPMODELO set GEN_SITUACAO_ID = 1 where GEN_SITUACAO_ID is null"_s);
    p.exec(u"update ACS_EQUIPMODELO set ACS_EQUIPFABRIC_ID = 1 where ACS_EQUIPFABRIC_ID is null"_s);
    p.exigir(u"ACS_EQUIPMODELO"_s, u"GEN_SITUACAO_ID"_s);
    p.exigir(u"ACS_EQUIPMODELO"_s, u"ACS_EQUIPFABRIC_ID"_s);
    p.chave(u"FK_GEN_SITUACAO_ID_QVA_03"_s, u"ACS_EQUIPMODELO"_s, u"GEN_SITUACAO_ID"_s, u"GEN_SITUACAO"_s);
    // ACS_EQUIPFABRICANTE comes only in 1.3.7.0, so this key is passed over for good.
    p.chave(u"FK_ACS_EQUIPFAB_ID_QVA_00"_s, u"ACS_EQUIPMODELO"_s, u"ACS_EQUIPFABRIC_ID"_s, u"ACS_EQUIPFABRICANTE"_s);
    return true;
}

bool modelosLumenPark(const TPassos& p)
{
    p.modelo(4, u"Lumen Park(Entrada) - 8X"_s, 1, QString());
    p.modelo(5, u"Lumen Park(Saída) - 8X"_s, 1, QString());
    return true;
}

bool veiculosDeContrato(const TPassos& p)
{
    const QString tabela = u"VORAN_CONTRATO_VEICULO"_s;
    p.campo(tabela, u"GEN_SITUACAO_ID"_s, ftLargeint);
    p.exec(u"update VORAN_CONTRATO_VEICULO set GEN_SITUACAO_ID = 1 where FL_STATUS = 0"_s);
    p.exec(u"update VORAN_CONTRATO_VEICULO set GEN_SITUACAO_ID = 2 where FL_STATUS = 1"_s);
    // Any other flag, none included, counts as removed.
    p.exec(u"update VORAN_CONTRATO_VEICULO set GEN_SITUACAO_ID = 2 where GEN_SITUACAO_ID is null"_s);
    p.apagarCampo(tabela, u"FL_STATUS"_s);
    p.exigir(tabela, u"GEN_SITUACAO_ID"_s);
    p.chave(u"FK_GEN_SITUACAO_ID_QVP_00"_s, tabela, u"GEN_SITUACAO_ID"_s, u"GEN_SITUACAO"_s);

    p.sql().criarGeradorSeFaltar(u"GEN_VORAN_CONT_VEICULO_ID"_s);
    p.exec(u"update VORAN_CONTRATO_VEICULO set ID = gen_id(GEN_VORAN_CONT_VEICULO_ID, 1) where ID is null"_s);

    p.exec(u"ALTER TABLE VORAN_CONTRATO_VEICULO DROP CONSTRAINT PK_VORAN_CONTRATO_VEICULO"_s);
    p.exigir(tabela, u"ID"_s);
    p.db().setFieldPK(tabela, u"ID"_s);
    return true;
}

bool situacaoCartoesCredenciado(const TPassos& p)
{
    p.campo(u"ACS_CRED_SMARTCARD"_s, u"GEN_SITUACAO_ID"_s, ftLargeint);
    p.preencherEExigir(u"ACS_CRED_SMARTCARD"_s, u"GEN_SITUACAO_ID"_s, QString::number(kAtivo));
    p.chave(u"FK_GEN_SITUACAO_ID_QVA_09"_s, u"ACS_CRED_SMARTCARD"_s, u"GEN_SITUACAO_ID"_s, u"GEN_SITUACAO"_s);
    return true;
}

bool telefone(const TPassos& p)
{
    // The column keeps its collation; the server takes none in a change of type.
    p.exec(u"ALTER TABLE TELEFONEENTIDADE ALTER NU_TELEFONEENTIDADE TYPE VARCHAR(10) CHARACTER SET ISO8859_1"_s);
    return true;
}

bool credencialDoMovimento(const TPassos& p)
{
    // Both credential tables have no primary key on a database built by these steps, so
    // the server refuses the two keys and the columns stay without them.
    p.campo(u"VORAN_MOVTO"_s, u"ACS_CRED_SMARTCARD_ID"_s, ftLargeint);
    p.db().addForeignKey(u"FK_VORANM_ACSCREDSMTCARD_ID"_s, u"VORAN_MOVTO"_s, u"ACS_CRED_SMARTCARD_ID"_s,
                         u"ACS_CRED_SMARTCARD"_s, u"ID"_s);
    p.campo(u"VORAN_MOVTO"_s, u"ACS_CRED_VEICULO_ID"_s, ftLargeint);
    p.db().addForeignKey(u"FK_VORAN_M_ACS_CRED_VEIC_ID"_s, u"VORAN_MOVTO"_s, u"ACS_CRED_VEICULO_ID"_s,
                         u"ACS_CRED_VEICULO"_s, u"ID"_s);
    p.campo(u"FAT_CONTRATO"_s, u"FL_ISENTO"_s, ftSmallint);
    p.preencherEExigir(u"FAT_CONTRATO"_s, u"FL_ISENTO"_s, u"0"_s);
    return true;
}

bool contratoDoMovimento(const TPassos& p)
{
    p.campo(u"VORAN_MOVTO"_s, u"FAT_CONTRATO_ID"_s, ftLargeint);
    p.db().addForeignKey(u"FK_VORANM_FATCONTRATO_ID"_s, u"VORAN_MOVTO"_s, u"FAT_CONTRATO_ID"_s, u"FAT_CONTRATO"_s,
                         u"ID"_s);
    p.exigir(u"FAT_CONTRATO"_s, u"FL_ISENTO"_s);
    return true;
}

bool formasDeControle(const TPassos& p)
{
    p.tabela(u"ACS_FORMA_CTRL_ACESSO"_s,
             {{u"NM_FORMA_CTRL_ACESSO"_s, ftString, 100, true}, {u"GEN_SITUACAO_ID"_s, ftLargeint, 0, true}});
    p.chave(u"FK_GEN_SITUACAO_ID_ACS_00"_s, u"ACS_FORMA_CTRL_ACESSO"_s, u"GEN_SITUACAO_ID"_s, u"GEN_SITUACAO"_s);
    p.linhasFixas(u"ACS_FORMA_CTRL_ACESSO"_s, u"NM_FORMA_CTRL_ACESSO"_s,
                  {{1, "Isento/Livre"}, {2, "Crédito/Acesso"}, {3, "Período"}});

    p.tabela(u"ACS_FCA_PERIODO"_s, {{u"NM_FCA_PERIODO"_s, ftString, 100, true},
                                    {u"ACS_FCA_ID"_s, ftLargeint, 0, true},
                                    {u"GEN_SITUACAO_ID"_s, ftLargeint, 0, true}});
    p.chave(u"FK_ACS_FCA_ID_ACS_00"_s, u"ACS_FCA_PERIODO"_s, u"ACS_FCA_ID"_s, u"ACS_FORMA_CTRL_ACESSO"_s);
    p.chave(u"FK_GEN_SITUACAO_ID_ACS_01"_s, u"ACS_FCA_PERIODO"_s, u"GEN_SITUACAO_ID"_s, u"GEN_SITUACAO"_s);
    p.linhasFixas(u"ACS_FCA_PERIODO"_s, u"NM_FCA_PERIODO"_s, {{1, "Diario"}, {2, "Semanal"}, {3, "Mensal"}},
                  {{u"ACS_FCA_ID"_s, 3}});

    // The form comes from the exemption of the contracts the person's cards belong to; a
    // person linked to both kinds ends free.
    p.campo(u"ACS_CREDENCIADO"_s, u"ACS_FCA_ID"_s, ftLargeint);
    p.exec(u"update ACS_CREDENCIADO set ACS_FCA_ID = 3 where ID in ("_s + credenciadosPorCartao(u"f.FL_ISENTO = 0"_s)
           + u")"_s);
    p.exec(u"update ACS_CREDENCIADO set ACS_FCA_ID = 1 where ID in ("_s + credenciadosPorCartao(u"f.FL_ISENTO = 1"_s)
           + u")"_s);
    p.exigir(u"ACS_CREDENCIADO"_s, u"ACS_FCA_ID"_s);
    p.chave(u"FK_ACS_FCA_ID_ACS_01"_s, u"ACS_CREDENCIADO"_s, u"ACS_FCA_ID"_s, u"ACS_FORMA_CTRL_ACESSO"_s);

    p.campo(u"ACS_CREDENCIADO"_s, u"VL_SALDOACESSOS"_s, ftInteger);
    p.campo(u"ACS_CREDENCIADO"_s, u"ACS_FCA_PERIODO_ID"_s, ftLargeint);
    p.exec(u"update ACS_CREDENCIADO set ACS_FCA_PERIODO_ID = 3 where ID in ("_s
           + credenciadosPorCartao(u"f.FL_ISENTO = 0"_s) + u")"_s);
    p.chave(u"FK_ACSFCAPERIODO_ACS_00"_s, u"ACS_CREDENCIADO"_s, u"ACS_FCA_PERIODO_ID"_s, u"ACS_FCA_PERIODO"_s);

    p.apagarCampo(u"FAT_CONTRATO"_s, u"FL_ISENTO"_s);

    p.campo(u"ACS_CREDENCIADO"_s, u"FAT_CONTRATO_ID"_s, ftLargeint);
    p.chave(u"FK_ACS_CRED_ID_QVP_00"_s, u"ACS_CREDENCIADO"_s, u"FAT_CONTRATO_ID"_s, u"FAT_CONTRATO"_s);
    p.contratoDosCredenciados(
        u"select cs.ACS_CREDENCIADO_ID, f.ID from FAT_CONTRATO f "
        "join VORAN_CONTRATO_SMARTCARD vcs on vcs.FAT_CONTRATO_ID = f.ID "
        "join ACS_CRED_SMARTCARD cs on cs.ID = vcs.ACS_CRED_SMARTCARD_ID "
        "join ACS_CREDENCIADO c on c.ID = cs.ACS_CREDENCIADO_ID "
        "where c.FAT_CONTRATO_ID is null group by cs.ACS_CREDENCIADO_ID, f.ID order by 1, 2"_s);
    return true;
}

bool contratosDiretos(const TPassos& p)
{
    p.contratoDosCredenciados(u"select c.ID, f.ID from FAT_CONTRATO f "
                              "join VORAN_CONTRATO vc on vc.FAT_CONTRATO_ID = f.ID "
                              "join ACS_CREDENCIADO c on c.ID = vc.ACS_CREDENCIADO_ID "
                              "where c.FAT_CONTRATO_ID is null group by c.ID, f.ID order by 1, 2"_s);
    p.exec(u"update ACS_CREDENCIADO set ACS_FCA_ID = 3 where ACS_FCA_ID is null"_s);
    p.exec(u"update ACS_CREDENCIADO set ACS_FCA_PERIODO_ID = 3 where ACS_FCA_ID = 3 and ACS_FCA_PERIODO_ID is null"_s);
    return true;
}

bool faturamentoPOS(const TPassos& p)
{
    p.execSilencioso(u"insert into ACS_FORMA_CTRL_ACESSO (ID, NM_FORMA_CTRL_ACESSO, GEN_SITUACAO_ID) "
                     "values (4, :NOME, 1)"_s,
                     {{u"NOME"_s, u"Faturamento - POS"_s}});
    p.campo(u"VORAN_CONTRATO"_s, u"FK_TABELAPRECO"_s, ftString, 25);
    p.chave(u"FK_TABPRECO_CONTRATO"_s, u"VORAN_CONTRATO"_s, u"FK_TABELAPRECO"_s, u"VORAN_TABELAPRECO"_s,
            u"HANDLE25"_s);
    return true;
}

bool toleranciaDeSaida(const TPassos& p)
{
    p.campo(u"PARAMETROSIS"_s, u"VL_PARAMETRO"_s, ftString, 25);
    p.sql().inserirParametro(u"NU_TEMPOEXTRATOLERANCIASAIDA"_s, {{u"VL_PARAMETRO"_s, u"5"_s}});
    return true;
}

// The counter of receivable keys of this installation kept at or after its counter of
// movement keys, so that keys drawn from now on never meet a movement key taken over as a
// receivable key. Never moved back. Throws when the counters cannot be read.
void contadorDosRecebiveis(const TPassos& p)
{
    const QString prefixo = p.ctx().idGenerator();
    const QString leitura = u"select NU_ULTIMO_ID from CONTADOR where trim(CD_IDENTIFICADOR) = :PREFIXO "
                            "and trim(NM_TABELA) = :TABELA"_s;
    const auto movimentos = p.conn().getQuery(leitura, {{u"PREFIXO"_s, prefixo}, {u"TABELA"_s, u"VORAN_MOVTO"_s}});
    if (movimentos->isEmpty() || movimentos->field(0).isNull()) return;  // no movement key to keep apart from
    const qv::fb::Value ultimo = movimentos->field(0);
    const auto recebiveis =
        p.conn().getQuery(leitura, {{u"PREFIXO"_s, prefixo}, {u"TABELA"_s, u"VORAN_CONVENIORECEBER"_s}});
    if (!recebiveis->isEmpty()) {
        p.sql().executar(u"update CONTADOR set NU_ULTIMO_ID = :ULTIMO where trim(CD_IDENTIFICADOR) = :PREFIXO "
                         "and trim(NM_TABELA) = 'VORAN_CONVENIORECEBER' and coalesce(NU_ULTIMO_ID, 0) < :ULTIMO"_s,
                         {{u"ULTIMO"_s, ultimo}, {u"PREFIXO"_s, prefixo}});
        return;
    }
    p.sql().executar(u"insert into CONTADOR (HANDLE25, CD_IDENTIFICADOR, NM_TABELA, NU_ULTIMO_ID, ID) "
                     "values (null, :PREFIXO, 'VORAN_CONVENIORECEBER', :ULTIMO, null)"_s,
                     {{u"PREFIXO"_s, prefixo}, {u"ULTIMO"_s, ultimo}});
}

bool recebiveisDeConvenio(const TPassos& p)
{
    p.sql().criarGeradorSeFaltar(u"GEN_VORAN_CONVRECEBER_ID"_s);
    // Receivables already there take the exit time of their movement; where none is known
    // the column stays nullable rather than refuse the whole table.
    p.sql().adicionarObrigatorio(
        u"VORAN_CONVENIORECEBER"_s, {u"DH_LANC"_s, ftDateTime},
        u"(select m.DH_SAIDA from VORAN_MOVTO m where m.HANDLE25 = VORAN_CONVENIORECEBER.FK_MOVTO)"_s);
    // A movement that has its receivable already keeps that one: one more would count the
    // agreement part twice, and a clash of keys would refuse the whole statement.
    p.exec(u"insert into VORAN_CONVENIORECEBER (HANDLE25, VL_RECEBER, FK_MOVTO, FK_SITUACAO, FL_STATUS, ID, DH_LANC) "
           "select m.HANDLE25, m.VL_CP, m.HANDLE25, 'i000000000000000000000001', 0, "
           "gen_id(GEN_VORAN_CONVRECEBER_ID, 1), m.DH_SAIDA from VORAN_MOVTO m "
           "where m.VL_CP > 0 and m.DH_SAIDA is not null and not exists (select 1 from VORAN_CONVENIORECEBER r "
           "where r.HANDLE25 = m.HANDLE25 or r.FK_MOVTO = m.HANDLE25)"_s);
    contadorDosRecebiveis(p);
    return true;
}

bool fabricantesEModos(const TPassos& p)
{
    p.campo(u"ACS_EQUIPMODELO"_s, u"NM_CLASS"_s, ftString, 200);

    p.tabela(u"ACS_EQUIPFABRICANTE"_s,
             {{u"DE_FABRICANTE"_s, ftString, 50, true}, {u"GEN_SITUACAO_ID"_s, ftLargeint, 0, true}});
    p.chave(u"FK_GEN_SITUACAO_ID_QVA_15"_s, u"ACS_EQUIPFABRICANTE"_s, u"GEN_SITUACAO_ID"_s, u"GEN_SITUACAO"_s);
    p.garantirLinhas(u"ACS_EQUIPFABRICANTE"_s, u"DE_FABRICANTE"_s, {{1, "Henry"}, {2, "Intelbras"}, {3, "Gertec"}});

    p.tabela(u"ACS_MODOTRABALHO"_s,
             {{u"DE_MODOTRABALHO"_s, ftString, 30, true}, {u"GEN_SITUACAO_ID"_s, ftLargeint, 0, true}});
    p.chave(u"FK_GEN_SITUACAO_ID_QVA_14"_s, u"ACS_MODOTRABALHO"_s, u"GEN_SITUACAO_ID"_s, u"GEN_SITUACAO"_s);
    p.garantirLinhas(u"ACS_MODOTRABALHO"_s, u"DE_MODOTRABALHO"_s, {{1, "Online"}, {2, "OffLine"}, {3, "On/Off"}});

    p.modelo(6, u"Gertec Busca Preço G2"_s, 3, u"0"_s, u"GERTECBUSCAPRECOG2"_s);

    p.exec(u"ALTER TABLE ACS_EQUIPAMENTO ALTER NU_TIPOLEITORACESSO DROP NOT NULL"_s);
    p.situacao(u"ACS_EQUIPAMENTO"_s, u"FK_GEN_SITUACAO_ID_QVA_04"_s);
    return true;
}

bool tabelasRotativas(const TPassos& p)
{
    p.sql().inserirParametro(u"PK_TABELAPRECOROTATIVOMOTO"_s, {{u"CD_PARAMHANDLE25"_s, upChaveFixa(2)}});
    p.sql().inserirParametro(u"PK_TABELAPRECOROTATIVOCAMINHONETE"_s, {{u"CD_PARAMHANDLE25"_s, upChaveFixa(3)}});
    return true;
}

// The old settings columns of ACS_EQUIPAMENTO, in the order they are folded in.
const QStringList& colunasAntigasEquipamento()
{
    static const QStringList colunas = {u"TP_MODOTRABALHO"_s,     u"NU_SRVPORTA"_s,      u"NU_IPEQUIPAMENTO"_s,
                                        u"NU_PORTA"_s,            u"NU_TIPOLEITORACESSO"_s, u"NU_LEITORAACESSO"_s,
                                        u"NU_LEITORACREDENCIADO"_s};
    return colunas;
}

// Throws when the table cannot be opened, so that the sub-step runs again at the next start.
void parametrosDosEquipamentos(const TPassos& p)
{
    const std::unique_ptr<qv::fb::DataSet> equipamentos = p.conn().getDataSet(u"ACS_EQUIPAMENTO"_s);
    const auto coluna = [&](const QString& nome) {
        return equipamentos->hasField(nome) ? equipamentos->fieldByName(nome) : qv::fb::Value();
    };
    const QStringList& c = colunasAntigasEquipamento();
    for (equipamentos->first(); !equipamentos->eof(); equipamentos->next()) {
        const TUp_1_3_acesso::TEquipamentoAntigo antigo{coluna(c[0]), coluna(c[1]), coluna(c[2]), coluna(c[3]),
                                                        coluna(c[4]), coluna(c[5]), coluna(c[6])};
        equipamentos->edit();
        equipamentos->setFieldValue(u"TX_PARAMS"_s, TUp_1_3_acesso::paramsHenry8X(antigo));
        equipamentos->post();
    }
}

bool parametrosEquipamento(const TPassos& p)
{
    p.exec(u"update ACS_EQUIPMODELO set NM_CLASS = 'Henry8X' where ID in (1, 2, 3, 4, 5)"_s);
    parametrosDosEquipamentos(p);
    for (const QString& coluna : colunasAntigasEquipamento()) p.apagarCampo(u"ACS_EQUIPAMENTO"_s, coluna);

    TUp_1_3_acesso::levarSituacaoCartoes(p.ctx());
    if (p.db().fieldExist(u"ACS_SMARTCARD"_s, u"FL_STATUS"_s)) p.apagarCampo(u"ACS_SMARTCARD"_s, u"FL_STATUS"_s);
    p.sql().executar(u"update ACS_SMARTCARD set GEN_SITUACAO_ID = 1 where GEN_SITUACAO_ID is null"_s);
    p.exigir(u"ACS_SMARTCARD"_s, u"GEN_SITUACAO_ID"_s);
    p.chave(u"FK_GEN_SITUACAO_ID_QVA_05"_s, u"ACS_SMARTCARD"_s, u"GEN_SITUACAO_ID"_s, u"GEN_SITUACAO"_s);
    return true;
}

bool situacaoDoLog(const TPassos& p)
{
    p.situacao(u"ACS_LOG"_s, u"FK_GEN_SITUACAO_ID_QVP_05"_s);
    return true;
}

bool tabelaDosMovimentos(const TPassos& p)
{
    const auto parametro = p.db().getNovoDataSetSelectAberto(
        u"select CD_PARAMHANDLE25 from PARAMETROSIS where NM_PARAMETROSIS = 'PK_TABELAPRECOROTATIVO'"_s, true);
    const QString tabela = parametro && !parametro->isEmpty() ? parametro->field(0).asString().trimmed() : QString();
    if (tabela.isEmpty()) return true;
    p.execSilencioso(u"update VORAN_MOVTO set FK_CATEGORIA = :TABELA where FK_CATEGORIA is null"_s,
                     {{u"TABELA"_s, tabela}});
    return true;
}

bool validador(const TPassos& p)
{
    p.modelo(7, u"Validador Henry - 8X"_s, 1, QString());
    return true;
}

bool imagensDoMovimento(const TPassos& p)
{
    p.exec(u"ALTER TABLE VORAN_MOVTO ADD BL_IMAGE_01 BLOB SUB_TYPE 0 SEGMENT SIZE 16384"_s);
    p.exec(u"ALTER TABLE VORAN_MOVTO ADD BL_IMAGE_02 BLOB SUB_TYPE 0 SEGMENT SIZE 16384"_s);
    return true;
}

// The terminal finds a car's movements by plate and the movement search by plate and entry
// day; neither column had an index of its own, so both read the whole table.
bool indicesDeBusca(const TPassos& p)
{
    p.exec(u"CREATE INDEX IDX_VORAN_MOVTO_PLACA ON VORAN_MOVTO (DE_PLACA)"_s);
    p.exec(u"CREATE INDEX IDX_VORAN_MOVTO_ENTRADA ON VORAN_MOVTO (DH_ENTRADA)"_s);
    return true;
}

// The patio reads the vehicles still inside and those of contract vehicles; a card at the
// gate finds its open movement; the RPS batch marks each movement by its receipt number and
// draws the next batch number.
bool indicesDoPatioELoteRps(const TPassos& p)
{
    p.exec(u"CREATE INDEX IDX_VORAN_MOVTO_SAIDA ON VORAN_MOVTO (DH_SAIDA)"_s);
    p.exec(u"CREATE INDEX IDX_VORAN_MOVTO_CONTRATO_VEIC ON VORAN_MOVTO (FK_CONTRATO_VEICULO)"_s);
    p.exec(u"CREATE INDEX IDX_VORAN_MOVTO_SMARTCARD ON VORAN_MOVTO (NU_SMARTCARD)"_s);
    p.exec(u"CREATE INDEX IDX_VORAN_MOVTO_RPS ON VORAN_MOVTO (NU_RPS)"_s);
    p.exec(u"CREATE DESCENDING INDEX IDX_VORAN_MOVTO_LOTERPS ON VORAN_MOVTO (NU_LOTERPS)"_s);
    return true;
}

// The revenue accounts the early steps gave the hour bands (fixed IDs of the plan).
constexpr int kContaRotativo = 6;
constexpr int kContaConvenioAvulso = 8;
constexpr int kContaConvenioPos = 9;

// From the catalogue: the helpers' test of a column needs an ID column in the table.
bool temColuna(qv::fb::Transaction& trans, const QString& tabela, const QString& coluna)
{
    qv::fb::Statement st(trans, u"select 1 from RDB$RELATION_FIELDS where RDB$RELATION_NAME = :TABELA "
                                u"and RDB$FIELD_NAME = :COLUNA"_s);
    st.setParams({{u"TABELA"_s, tabela}, {u"COLUNA"_s, coluna}});
    st.open();
    return st.fetch();
}

// The account of the plan with that fixed number: its ID on a database built with ID keys;
// on one whose financial tables moved from text keys, the row that kept the old key.
std::optional<std::int64_t> contaFixa(qv::fb::Transaction& trans, int numero)
{
    const bool chaveAntiga = temColuna(trans, u"FIN_PLCONTA"_s, u"HD25"_s);
    qv::fb::Statement st(trans, chaveAntiga ? u"select first 1 ID from FIN_PLCONTA where trim(HD25) = :CHAVE"_s
                                            : u"select ID from FIN_PLCONTA where ID = :CHAVE"_s);
    st.setParam(u"CHAVE"_s, chaveAntiga ? qv::fb::Value(upChaveFixa(numero, u'I')) : qv::fb::Value(numero));
    st.open();
    if (!st.fetch()) return std::nullopt;
    return st.field(0).asInt64();
}

// Every band without an account takes the one the early steps meant for it, by its table and
// who pays it: the partner of an agreement table, "Est. convênio PÓS"; its customer, "Est.
// convênio Avulso"; any other band, "Est. rotativo". On a new database the move to ID keys
// never translated the bands' old account, so none had one. All bands or none are changed.
bool contasDasFaixas(const TPassos& p)
{
    const QString convenio =
        u" and exists (select 1 from VORAN_TABELAPRECO t where t.HANDLE25 = h.FK_CATEGORIA and t.FL_CONVENIO = 1)"
        u" and h.FK_FORMARECCONV = :FORMA"_s;
    const struct {
        int conta;
        QString filtro;
        qv::fb::Value forma;
    } regras[] = {{kContaConvenioPos, convenio, upChaveFixa(2)},
                  {kContaConvenioAvulso, convenio, upChaveFixa(1)},
                  {kContaRotativo, QString(), qv::fb::Value()}};
    const std::unique_ptr<qv::fb::Transaction> transacao = p.db().getNovaTransaction();
    qv::fb::Transaction& trans = *transacao;
    trans.start();
    if (!temColuna(trans, u"VORAN_TABPRECOHORARIO"_s, u"FIN_PLCONTA_ID"_s)) return true;
    for (const auto& regra : regras) {
        const std::optional<std::int64_t> conta = contaFixa(trans, regra.conta);
        if (!conta) continue;
        qv::fb::Statement st(trans, u"update VORAN_TABPRECOHORARIO h set FIN_PLCONTA_ID = :CONTA "
                                    u"where h.FIN_PLCONTA_ID is null"_s + regra.filtro);
        st.setParam(u"CONTA"_s, *conta);
        if (!regra.forma.isNull()) st.setParam(u"FORMA"_s, regra.forma);
        st.execute();
    }
    trans.commit();
    return true;
}

struct TPasso {
    const char* versao;
    bool (*executar)(const TPassos&);
};

constexpr TPasso kPassos[] = {
    {"1.3.1.3-1", leitorAcesso},
    {"1.3.1.4-0", depuracaoEquipamento},
    {"1.3.1.4-1", situacaoModelos},
    {"1.3.1.4-2", modelosLumenPark},
    {"1.3.1.4-3", veiculosDeContrato},
    {"1.3.2.0", situacaoCartoesCredenciado},
    {"1.3.2.0-1", telefone},
    {"1.3.2.0-2", credencialDoMovimento},
    {"1.3.2.0-3", contratoDoMovimento},
    {"1.3.2.0-4", formasDeControle},
    {"1.3.3.0", contratosDiretos},
    {"1.3.4.0", faturamentoPOS},
    {"1.3.5.0", toleranciaDeSaida},
    {"1.3.6.0", recebiveisDeConvenio},
    {"1.3.7.0", fabricantesEModos},
    {"1.3.7.0_1", tabelasRotativas},
    {"1.3.7.0_2", parametrosEquipamento},
    {"1.3.7.0_3", situacaoDoLog},
    {"1.3.7.2", tabelaDosMovimentos},
    {"1.3.8.0", validador},
    {"1.3.8.5", imagensDoMovimento},
    {"1.3.8.5-1", indicesDeBusca},
    {"1.3.8.5-2", indicesDoPatioELoteRps},
    {"1.3.8.5-3", contasDasFaixas},
};

// The text form of a parameter set: its column header, then one line per parameter in
// ascending order of name.
const QString kCabecalhoParams = u"nm_param\tvl_param\r\n"_s;
constexpr qsizetype kMaxTamanhoParam = 100;

// What a parameter set refuses to store, since its text form could not carry it back.
bool guardavel(const QString& valor)
{
    return valor.size() <= kMaxTamanhoParam && !valor.contains(u'\t') && !valor.contains(u'\r')
           && !valor.contains(u'\n');
}

std::optional<QString> inteiro(const qv::fb::Value& valor, int soma = 0)
{
    if (valor.isNull()) return std::nullopt;
    try {
        const std::int64_t numero = std::int64_t(valor.asInteger()) + soma;
        if (numero > std::numeric_limits<int>::max()) return std::nullopt;
        return QString::number(numero);
    } catch (const qv::fb::Error&) {
        return std::nullopt;
    }
}

std::optional<QString> texto(const qv::fb::Value& valor)
{
    return valor.isNull() ? QString() : valor.asString();
}

}  // namespace

const QStringList& TUp_1_3_acesso::versoes()
{
    static const QStringList lista = [] {
        QStringList l;
        for (const TPasso& passo : kPassos) l.append(QString::fromLatin1(passo.versao));
        return l;
    }();
    return lista;
}

bool TUp_1_3_acesso::execute()
{
    bool algum = false;
    for (const TPasso& passo : kPassos) {
        const QString versao = QString::fromLatin1(passo.versao);
        const bool rodou = guarded(versao, [&] { return passo.executar(TPassos(ctx())); });
        algum = algum || rodou;
        // A sub-step that stopped runs again at the next start; the ones after it build on
        // what it leaves, so they wait for it.
        if (!rodou && !db().versaoExiste(versao)) break;
    }
    return algum;
}

void TUp_1_3_acesso::levarSituacaoCartoes(TSchemaContext& ctx)
{
    const TUpComandos sql(ctx);
    ctx.db.addField(u"ACS_SMARTCARD"_s, u"GEN_SITUACAO_ID"_s, ftLargeint, 0, false);
    if (!ctx.db.fieldExist(u"ACS_SMARTCARD"_s, u"FL_STATUS"_s)) return;
    sql.executar(u"update ACS_SMARTCARD set GEN_SITUACAO_ID = case when FL_STATUS = 1 then "_s
                 + QString::number(kExcluido) + u" else "_s + QString::number(kAtivo)
                 + u" end where GEN_SITUACAO_ID is null"_s);
}

QString TUp_1_3_acesso::paramsHenry8X(const TEquipamentoAntigo& e)
{
    std::map<QString, QString> params;
    const auto guardar = [&](const QString& nome, const std::optional<QString>& valor) {
        if (!valor || !guardavel(*valor)) return false;
        params[nome] = *valor;
        return true;
    };
    // The set takes the values in this order and stops at the first it cannot take.
    guardar(u"TP_MODOTRABALHO"_s, inteiro(e.modoTrabalho, 1)) && guardar(u"NU_PORTASERVICO"_s, inteiro(e.portaServico))
        && guardar(u"NU_IPEQUIPAMENTO"_s, texto(e.ipEquipamento)) && guardar(u"NU_PORTA"_s, inteiro(e.porta))
        && guardar(u"TP_EXPEDIDORACESSO"_s, inteiro(e.tipoLeitorAcesso))
        && guardar(u"NU_LEITORAACESSO"_s, inteiro(e.leitoraAcesso))
        && guardar(u"NU_LEITORACREDENCIADO"_s, inteiro(e.leitoraCredenciado));

    QString textoParams = kCabecalhoParams;
    for (const auto& [nome, valor] : params) textoParams += nome + u'\t' + valor + u"\r\n"_s;
    return textoParams;
}
